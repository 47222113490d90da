/*
 * Turns one script argument into a byte block native code can read or fill. A matching typed array
 * is used in place through its own bytes; a plain script array is copied into a calloc'd buffer,
 * which NumberArrayArg frees and Uint8ArrayArg writes back into the array before freeing. Other
 * typed-array types, values without an array length and empty arrays leave the reader empty, so
 * hasData() is false.
 */
#include "runtime/core/TypedArrayArgs.h"

#include "runtime/core/JsConvert.h"

#include <cstdlib>
#include <type_traits>

namespace tavix {

int elementCodeOf(JSTypedArrayType type) {
    switch (type) {
        case kJSTypedArrayTypeUint8Array:
        // Clamped bytes are stored like plain bytes, so both types share ElementUint8.
        case kJSTypedArrayTypeUint8ClampedArray:
            return ElementUint8;
        case kJSTypedArrayTypeInt8Array:
            return ElementInt8;
        case kJSTypedArrayTypeUint16Array:
            return ElementUint16;
        case kJSTypedArrayTypeInt16Array:
            return ElementInt16;
        case kJSTypedArrayTypeUint32Array:
            return ElementUint32;
        case kJSTypedArrayTypeInt32Array:
            return ElementInt32;
        case kJSTypedArrayTypeFloat32Array:
            return ElementFloat32;
        case kJSTypedArrayTypeFloat64Array:
            return ElementFloat64;
        case kJSTypedArrayTypeArrayBuffer:
            return ElementArrayBuffer;
        default:
            return ElementNone;
    }
}

TypedArrayArg::TypedArrayArg(ScriptValue value) {
    JSTypedArrayType type = typedArrayType(value);
    if (type == kJSTypedArrayTypeNone) {
        // Anything that is not a typed array or ArrayBuffer keeps the defaults: no data and
        // ElementNone.
        return;
    }
    TypedArrayData data = getTypedArrayData(value, type);
    m_data = data.bytes;
    m_bytes = ScriptBufferReader(data.bytes, data.byteLength);
    m_elementCode = elementCodeOf(type);
}

template <class T, JSTypedArrayType Type, int Code>
NumberArrayArg<T, Type, Code>::NumberArrayArg(ScriptValue value) {
    JSTypedArrayType type = typedArrayType(value);
    if (type == Type) {
        TypedArrayData data = getTypedArrayData(value, type);
        m_data = data.bytes;
        m_bytes = ScriptBufferReader(data.bytes, data.byteLength);
        return;
    }
    // A typed array of another element type is not converted element by element; it gives no data.
    if (type != kJSTypedArrayTypeNone) {
        return;
    }
    // A missing length counts as 0, and a length of 0 allocates nothing.
    const uint32_t length = plainArrayLength(value).value_or(0);
    if (length == 0) {
        return;
    }
    // An allocation that fails gives no data.
    m_data = std::calloc(length, sizeof(T));
    if (!m_data) {
        return;
    }
    m_owned = true;
    // The length widens to size_t before the multiply, so the byte count does not wrap in 32 bits.
    m_bytes = ScriptBufferReader(m_data, static_cast<size_t>(length) * sizeof(T));
    for (uint32_t i = 0; i < length; ++i) {
        if constexpr (std::is_floating_point_v<T>) {
            // As a Float32Array made from the array would hold them: NaN and the infinities stay.
            m_bytes.put<T>(i, static_cast<T>(jsValueToNumber(value.getAtIndex(i))));
        } else {
            m_bytes.put<T>(i, jsValueToInt32(value.getAtIndex(i)));
        }
    }
}

template <class T, JSTypedArrayType Type, int Code>
NumberArrayArg<T, Type, Code>::~NumberArrayArg() {
    // Only the copy of a plain array is freed; a view's bytes belong to the script's typed array.
    if (m_owned) {
        std::free(m_data);
    }
}

// Explicit instantiations for the two aliases in the header, since the constructor and destructor
// are defined only in this file.
template class NumberArrayArg<int32_t, kJSTypedArrayTypeInt32Array, ElementInt32>;
template class NumberArrayArg<float, kJSTypedArrayTypeFloat32Array, ElementFloat32>;

Uint8ArrayArg::Uint8ArrayArg(ScriptValue value) : m_context(value.context) {
    JSTypedArrayType type = typedArrayType(value);
    if (type == kJSTypedArrayTypeUint8Array || type == kJSTypedArrayTypeUint8ClampedArray) {
        TypedArrayData data = getTypedArrayData(value, type);
        m_data = data.bytes;
        m_bytes = ScriptBufferReader(data.bytes, data.byteLength);
        return;
    }
    if (type != kJSTypedArrayTypeNone) {
        return;
    }
    const uint32_t length = plainArrayLength(value).value_or(0);
    if (length == 0) {
        return;
    }
    // One zeroed byte per element, so elements native code leaves untouched write back as 0.
    m_data = std::calloc(length, 1);
    if (!m_data) {
        return;
    }
    m_plainArray = true;
    // The array object is kept so the destructor can write the bytes back into it.
    m_source = value.object();
    m_bytes = ScriptBufferReader(m_data, length);
}

Uint8ArrayArg::~Uint8ArrayArg() {
    if (!m_plainArray) {
        return;
    }
    ScriptValue target{m_context, m_source};
    // At the end of the call element i gets byte i as a number from 0 to 255, overwriting what the
    // array held.
    for (size_t i = 0; i < m_bytes.byteLength(); ++i) {
        target.setAtIndex(static_cast<unsigned>(i), makeJsNumber(m_context, m_bytes.at<uint8_t>(i)));
    }
    std::free(m_data);
}

}  // namespace tavix
