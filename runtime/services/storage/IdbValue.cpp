/*
 * Maps JavaScriptCore values onto the IdbValue variant and binds those variants to sqlite
 * statement parameters. idbMembersFromScript reads each of an object's property names and runs the
 * value through idbValueFromScript. bindIdbValue later picks the sqlite type for each alternative,
 * so that whole numbers are stored as integers.
 */
#include "runtime/services/storage/IdbValue.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/JsString.h"

#include <cmath>

namespace tavix {

namespace {

// Every integer up to this magnitude is exactly representable as a double, so casting it to
// int64_t loses nothing.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

}  // namespace

void bindIdbValue(SqliteStatement& statement, int index, const IdbValue& value) {
    if (const double* number = std::get_if<double>(&value)) {
        // For example, 3.0 binds as integer 3, while 3.5 and 1e300 bind as doubles. NaN fails the
        // equality test and infinity fails the bound, so both bind as doubles.
        if (std::trunc(*number) == *number && std::fabs(*number) <= kLargestExactInteger) {
            statement.bindInt(index, static_cast<int64_t>(*number));
        } else {
            statement.bindDouble(index, *number);
        }
    } else if (const bool* flag = std::get_if<bool>(&value)) {
        statement.bindInt(index, *flag ? 1 : 0);
    } else if (const std::string* text = std::get_if<std::string>(&value)) {
        statement.bindText(index, *text);
    } else {
        // A monostate binds NULL, and a comparison such as `col = NULL` is never true in SQL, so
        // such a key matches no row.
        statement.bindNull(index);
    }
}

IdbValue idbValueFromScript(JSContextRef context, JSValueRef value) {
    // A null value reference gives no stored form.
    if (!value) {
        return {};
    }
    switch (JSValueGetType(context, value)) {
        case kJSTypeNumber:
            // No exception slot is passed, so a conversion exception is not reported here.
            return JSValueToNumber(context, value, nullptr);
        case kJSTypeBoolean:
            return JSValueToBoolean(context, value);
        case kJSTypeString:
            return jsValueToStdString(ScriptValue{context, value});
        default:
            return {};
    }
}

IdbMembers idbMembersFromScript(JSContextRef context, JSValueRef value) {
    IdbMembers members;
    JSObjectRef object = asObject(ScriptValue{context, value});
    if (!object) {
        return members;
    }
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
    const size_t count = JSPropertyNameArrayGetCount(names);
    members.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
        JSValueRef exception = nullptr;
        JSValueRef member = JSObjectGetProperty(context, object, name, &exception);
        // A property whose read throws gets no stored form, so only that member is left out and
        // the rest are still read.
        members.push_back(
            {jsStringToStdString(name), exception ? IdbValue() : idbValueFromScript(context, member)});
    }
    // Every name has been copied into a std::string by now, so releasing the array leaves no name
    // in use.
    JSPropertyNameArrayRelease(names);
    return members;
}

}  // namespace tavix
