/*
 * Calls a script method on a holder object with one or two arguments built as Variants of text,
 * numbers or a byte view. Some helpers name the method by a key index and pass it to
 * callMethodByKey; the others name it by string and pass it to callMethod. Every helper does
 * nothing for a null holder and passes VariantUndefined in the same position.
 */
#include "runtime/core/ScriptCallHelpers.h"

#include "runtime/core/CoreObject.h"
#include "runtime/core/Variant.h"

namespace tavix {

namespace {

Variant textArgument(const char* text) {
    return Variant::fromCString(text);
}

Variant numberArgument(int64_t number) {
    // Numbers reach script as doubles, so integers beyond 2^53 lose precision: 2^53 + 1 arrives as
    // 2^53.
    return Variant::fromNumber(static_cast<double>(number));
}

}  // namespace

void callMethodWithStrings(CoreObject* holder, int keyIndex, const char* text1, const char* text2) {
    if (!holder) {
        return;
    }
    Variant args[2] = {textArgument(text1), textArgument(text2)};
    // The argument array lives on this frame and exists only for the length of the call.
    CoreObject::callMethodByKey(holder, VariantUndefined, keyIndex, 2, args);
}

void callMethodWithStringAndBuffer(CoreObject* holder, int keyIndex, const char* text, const void* bytes,
                                   size_t byteLength) {
    if (!holder) {
        return;
    }
    Variant args[2] = {textArgument(text), Variant::borrowedView(VariantArrayBuffer, const_cast<void*>(bytes),
                                                                 static_cast<uint32_t>(byteLength))};
    CoreObject::callMethodByKey(holder, VariantUndefined, keyIndex, 2, args);
}

void callMethodWithString(CoreObject* holder, const char* method, const char* text) {
    if (!holder) {
        return;
    }
    Variant arg = textArgument(text);
    // The single argument is passed as a pointer to one Variant, with a count of 1.
    CoreObject::callMethod(holder, VariantUndefined, method, 1, &arg);
}

void callMethodWithStringAndNumber(CoreObject* holder, const char* method, const char* text, int64_t number) {
    if (!holder) {
        return;
    }
    Variant args[2] = {textArgument(text), numberArgument(number)};
    CoreObject::callMethod(holder, VariantUndefined, method, 2, args);
}

void callMethodWithNumbers(CoreObject* holder, const char* method, int64_t number1, int64_t number2) {
    if (!holder) {
        return;
    }
    Variant args[2] = {numberArgument(number1), numberArgument(number2)};
    CoreObject::callMethod(holder, VariantUndefined, method, 2, args);
}

void callMethodWithNumberAndString(CoreObject* holder, const char* method, int64_t number, const char* text) {
    if (!holder) {
        return;
    }
    Variant args[2] = {numberArgument(number), textArgument(text)};
    CoreObject::callMethod(holder, VariantUndefined, method, 2, args);
}

}  // namespace tavix
