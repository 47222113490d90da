#pragma once

#include "runtime/core/ScriptBufferReader.h"
#include "runtime/core/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>

namespace tavix {

// Element codes of the argument buffers.
enum TypedArrayElement {
    ElementNone = 0,
    ElementUint8 = 1,
    ElementInt8 = 2,
    ElementUint16 = 3,
    ElementInt16 = 4,
    ElementUint32 = 5,
    ElementInt32 = 6,
    ElementFloat32 = 7,
    ElementFloat64 = 8,
    ElementArrayBuffer = 9,
};

int elementCodeOf(JSTypedArrayType type);

// Argument buffers of a binding call, built from one script argument and destroyed at the end of
// the call. The bytes are untrusted: element access goes through `bytes()`. With native typed-array
// access every typed array is a view of the script's own bytes.

// Any typed array or ArrayBuffer; anything else gives no data.
class TypedArrayArg {
public:
    explicit TypedArrayArg(ScriptValue value);
    TypedArrayArg(const TypedArrayArg&) = delete;
    TypedArrayArg& operator=(const TypedArrayArg&) = delete;

    bool hasData() const { return m_bytes.byteLength() != 0; }
    const ScriptBufferReader& bytes() const { return m_bytes; }
    // For handing the whole block to a library together with byteLength().
    void* data() const { return m_data; }
    size_t byteLength() const { return m_bytes.byteLength(); }
    int elementCode() const { return m_elementCode; }

private:
    void* m_data = nullptr;
    ScriptBufferReader m_bytes;
    int m_elementCode = ElementNone;
};

// An array native code writes into; with native access the same view as TypedArrayArg.
class TypedArrayOutArg : public TypedArrayArg {
public:
    using TypedArrayArg::TypedArrayArg;
};

// Elements of one numeric type: the matching typed array as a view, or a plain script array
// copied element by element (integers take 0 for NaN, floats keep it). Any other value or
// typed-array type gives no data.
template <class T, JSTypedArrayType Type, int Code>
class NumberArrayArg {
public:
    explicit NumberArrayArg(ScriptValue value);
    ~NumberArrayArg();
    NumberArrayArg(const NumberArrayArg&) = delete;
    NumberArrayArg& operator=(const NumberArrayArg&) = delete;

    bool hasData() const { return m_bytes.byteLength() != 0; }
    const ScriptBufferReader& bytes() const { return m_bytes; }
    const T* data() const { return static_cast<const T*>(m_data); }
    size_t count() const { return m_bytes.count<T>(); }
    size_t byteLength() const { return m_bytes.byteLength(); }
    int elementCode() const { return Code; }
    bool isOwned() const { return m_owned; }

private:
    void* m_data = nullptr;
    ScriptBufferReader m_bytes;
    bool m_owned = false;
};

using Int32ArrayArg = NumberArrayArg<int32_t, kJSTypedArrayTypeInt32Array, ElementInt32>;
using Float32ArrayArg = NumberArrayArg<float, kJSTypedArrayTypeFloat32Array, ElementFloat32>;

// Bytes native code fills: a Uint8Array or Uint8ClampedArray as a view; for a plain script array a
// zeroed buffer of its "length" bytes that the destructor writes back into the array as numbers.
class Uint8ArrayArg {
public:
    explicit Uint8ArrayArg(ScriptValue value);
    ~Uint8ArrayArg();
    Uint8ArrayArg(const Uint8ArrayArg&) = delete;
    Uint8ArrayArg& operator=(const Uint8ArrayArg&) = delete;

    bool hasData() const { return m_bytes.byteLength() != 0; }
    const ScriptBufferReader& bytes() const { return m_bytes; }
    uint8_t* data() const { return static_cast<uint8_t*>(m_data); }
    size_t byteLength() const { return m_bytes.byteLength(); }
    int elementCode() const { return ElementUint8; }
    bool isPlainArray() const { return m_plainArray; }

private:
    JSContextRef m_context = nullptr;
    JSObjectRef m_source = nullptr;
    void* m_data = nullptr;
    ScriptBufferReader m_bytes;
    bool m_plainArray = false;
};

}  // namespace tavix
