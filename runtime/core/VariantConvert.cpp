/*
 * Converts between Variants and script values in both directions. variantToJsValue picks a maker
 * by kind: plain values go through the JsConvert helpers, objects through wrapObject, object
 * arrays become a script array of wrappers, and typed kinds become engine arrays. jsValueToVariant
 * reads a value by its script type, while jsValueToVariantAs forces a requested kind. Both turn
 * script typed arrays into borrowed views that are valid only for the current call. kKindPairs is
 * the one table linking engine typed-array types to Variant kinds, and it is searched in order in
 * both directions.
 */
#include "runtime/core/VariantConvert.h"

#include "runtime/core/CoreObject.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/WrapperRegistry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavix {

namespace {

struct KindPair {
    JSTypedArrayType type;
    uint32_t kind;
};

// Uint8ClampedArray shares VariantUint8Array, and the reverse lookup returns the first match, so a
// clamped array goes back to script as a plain Uint8Array.
constexpr KindPair kKindPairs[] = {
    {kJSTypedArrayTypeInt8Array, VariantInt8Array},
    {kJSTypedArrayTypeUint8Array, VariantUint8Array},
    {kJSTypedArrayTypeUint8ClampedArray, VariantUint8Array},
    {kJSTypedArrayTypeInt16Array, VariantInt16Array},
    {kJSTypedArrayTypeUint16Array, VariantUint16Array},
    {kJSTypedArrayTypeInt32Array, VariantInt32Array},
    {kJSTypedArrayTypeUint32Array, VariantUint32Array},
    {kJSTypedArrayTypeFloat32Array, VariantFloat32Array},
    {kJSTypedArrayTypeFloat64Array, VariantFloat64Array},
    {kJSTypedArrayTypeArrayBuffer, VariantArrayBuffer},
};

// Zero-length arrays point here and free nothing.
alignas(16) unsigned char g_emptyBytes[16];

// The deallocator handed to the engine for the copies made in makeTypedArray.
void freeEngineCopy(void* bytes, void*) {
    std::free(bytes);
}

JSValueRef makeTypedArray(JSContextRef context, const Variant& value) {
    JSTypedArrayType type = typedArrayTypeOfVariantKind(value.kind());
    if (type == kJSTypedArrayTypeNone) {
        return JSValueMakeUndefined(context);
    }
    size_t length = value.byteLength();
    void* bytes = g_emptyBytes;
    JSTypedArrayBytesDeallocator deallocator = nullptr;
    // An empty or failed buffer is made over the shared empty block with no deallocator, so the
    // engine gets a pointer but has nothing to free.
    if (length > 0 && value.data()) {
        // A borrowed view is handed over uncopied, so the new script array shares those bytes; an
        // owned buffer is copied and the engine frees the copy, leaving the Variant's own block to
        // clear.
        if (value.kindWord() & kVariantBorrowed) {
            bytes = value.data();
        } else {
            bytes = std::malloc(length);
            if (!bytes) {
                return JSValueMakeUndefined(context);
            }
            std::memcpy(bytes, value.data(), length);
            deallocator = freeEngineCopy;
        }
    } else {
        length = 0;
    }
    JSValueRef exception = nullptr;
    JSObjectRef array =
        type == kJSTypedArrayTypeArrayBuffer
            ? JSObjectMakeArrayBufferWithBytesNoCopy(context, bytes, length, deallocator, nullptr, &exception)
            : JSObjectMakeTypedArrayWithBytesNoCopy(context, type, bytes, length, deallocator, nullptr,
                                                    &exception);
    if (!array) {
        reportExceptionIfAny(context, exception);
        // When the engine makes no array, the copy never reached it and is freed here.
        if (deallocator) {
            std::free(bytes);
        }
        return JSValueMakeUndefined(context);
    }
    return array;
}

JSValueRef makeObjectArray(JSContextRef context, const Variant& value) {
    JSObjectRef array = makeJsArray(context, 0, nullptr);
    if (!array) {
        return JSValueMakeUndefined(context);
    }
    ScriptValue target{context, array};
    CoreObject* const* objects = value.objects();
    for (uint32_t i = 0; objects && i < value.count(); ++i) {
        JSValueRef element = wrapObject(context, objects[i]);
        // Objects with no wrapper, null entries included, become script null so the indices stay
        // aligned.
        target.setAtIndex(i, element ? element : JSValueMakeNull(context));
    }
    return array;
}

Variant typedArrayView(ScriptValue value, JSTypedArrayType type, uint32_t kind) {
    TypedArrayData data = getTypedArrayData(value, type);
    // Worked: a Float64Array of 24 bytes gives a count of 3.
    uint32_t count = static_cast<uint32_t>(data.byteLength / typedArrayElementSize(type));
    return Variant::borrowedView(kind, data.bytes, count);
}

Variant objectArrayOf(ScriptValue value) {
    const std::optional<uint32_t> claimed = plainArrayLength(value);
    // A value that is not a plain array gives undefined.
    if (!claimed) {
        return Variant();
    }
    const uint32_t length = *claimed;
    // An empty array still has the object-array kind but keeps no block.
    if (length == 0) {
        return Variant::fromObjectArray(nullptr, 0, true);
    }
    auto** objects = static_cast<CoreObject**>(std::calloc(length, sizeof(CoreObject*)));
    if (!objects) {
        return Variant();
    }
    for (uint32_t i = 0; i < length; ++i) {
        // The list is adopted below, so whatever toCoreObject returns is released by the Variant's
        // clear and gets no extra reference.
        objects[i] = toCoreObject(value.context, value.getAtIndex(i).value);
    }
    return Variant::fromObjectArray(objects, length, true);
}

}  // namespace

uint32_t variantKindOfTypedArray(JSTypedArrayType type) {
    for (const KindPair& pair : kKindPairs) {
        if (pair.type == type) {
            return pair.kind;
        }
    }
    return 0;
}

JSTypedArrayType typedArrayTypeOfVariantKind(uint32_t kind) {
    for (const KindPair& pair : kKindPairs) {
        if (pair.kind == (kind & 0xff)) {
            return pair.type;
        }
    }
    return kJSTypedArrayTypeNone;
}

JSValueRef variantToJsValue(JSContextRef context, const Variant& value) {
    uint32_t kind = value.kind();
    switch (kind) {
        case VariantNumber:
            return makeJsNumber(context, value.number());
        case VariantBoolean:
            return makeJsBool(context, value.boolean());
        case VariantString:
            return makeJsStringValue(context, value.string(), value.count());
        case VariantObject: {
            // A null object, or one with no wrapper, gives script null.
            JSValueRef wrapper = value.object() ? wrapObject(context, value.object()) : nullptr;
            return wrapper ? wrapper : JSValueMakeNull(context);
        }
        case VariantScriptKey: {
            JSStringRef key = ScriptKeys::get(value.scriptKey());
            return key ? JSValueMakeString(context, key) : JSValueMakeUndefined(context);
        }
        case VariantRaw:
            return value.raw() ? value.raw() : JSValueMakeUndefined(context);
        case VariantObjectArray:
            return makeObjectArray(context, value);
        default:
            if (kind & 0x80) {
                return makeTypedArray(context, value);
            }
            return JSValueMakeUndefined(context);
    }
}

Variant jsValueToVariant(ScriptValue value) {
    switch (jsValueType(value)) {
        case kJSTypeUndefined:
            return Variant();
        case kJSTypeNull:
            // Only a non-null handle of type null becomes script null; a null handle gives
            // undefined.
            return value.value ? Variant::null() : Variant();
        case kJSTypeBoolean:
            return Variant::fromBool(JSValueToBoolean(value.context, value.value));
        case kJSTypeNumber: {
            double number = JSValueToNumber(value.context, value.value, nullptr);
            // NaN is stored as 0, so a number read here is never NaN.
            return Variant::fromNumber(std::isnan(number) ? 0 : number);
        }
        case kJSTypeString:
            return Variant::fromStdString(jsValueToStdString(value));
        case kJSTypeObject: {
            JSTypedArrayType type = typedArrayType(value);
            if (type != kJSTypedArrayTypeNone) {
                return typedArrayView(value, type, variantKindOfTypedArray(type));
            }
            // Objects that are not typed arrays are passed with adopt, so fromObject adds no
            // reference of its own.
            return Variant::fromObject(toCoreObject(value.context, value.value), true);
        }
        default:
            return Variant();
    }
}

Variant jsValueToVariantAs(int kind, ScriptValue value) {
    switch (kind) {
        // Kind 0 lets the value's own type choose.
        case 0:
            return jsValueToVariant(value);
        case VariantNumber: {
            double number = jsValueToNumber(value);
            return Variant::fromNumber(std::isnan(number) ? 0 : number);
        }
        case VariantBoolean:
            return Variant::fromBool(jsValueToBool(value));
        case VariantString:
            return Variant::fromStdString(jsValueToStdString(value));
        case VariantObject:
            return Variant::fromObject(toCoreObject(value.context, value.value), true);
        case VariantRaw:
            return Variant::fromRaw(value.value);
        case VariantObjectArray:
            return objectArrayOf(value);
        default:
            break;
    }
    // Any other kind outside the typed range, such as 1 or 6, gives undefined.
    if (kind < static_cast<int>(VariantInt8Array) || kind > static_cast<int>(VariantArrayBuffer)) {
        return Variant();
    }
    JSTypedArrayType type = typedArrayType(value);
    // Only an exact kind match is borrowed, with Uint8ClampedArray counting as VariantUint8Array;
    // asking for 0x86 (Float32) with a Float64Array, or with a non-array, gives an empty view of
    // the asked kind.
    if (type != kJSTypedArrayTypeNone && variantKindOfTypedArray(type) == static_cast<uint32_t>(kind)) {
        return typedArrayView(value, type, static_cast<uint32_t>(kind));
    }
    return Variant::borrowedView(static_cast<uint32_t>(kind), nullptr, 0);
}

}  // namespace tavix
