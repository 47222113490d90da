#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

class CoreObject;

// Low byte of a Variant's kind word.
enum VariantKind : uint32_t {
    VariantUndefined = 1,
    VariantNumber = 2,
    VariantBoolean = 3,
    VariantString = 4,
    VariantObject = 5,
    VariantScriptKey = 6,
    VariantRaw = 9,
    VariantObjectArray = 0x70,
    VariantInt8Array = 0x80,
    VariantUint8Array = 0x81,
    VariantInt16Array = 0x82,
    VariantUint16Array = 0x83,
    VariantInt32Array = 0x84,
    VariantUint32Array = 0x85,
    VariantFloat32Array = 0x86,
    VariantFloat64Array = 0x87,
    VariantArrayBuffer = 0x88,
};

// Bits of the kind word above the kind.
constexpr uint32_t kVariantOwned = 0x100;
// The bytes belong to a script array and stay valid only during the current call.
constexpr uint32_t kVariantBorrowed = 0x200;

// A tagged native value carrying arguments and results between native code and script. A default
// Variant is undefined. Move-only: it owns its string, object reference or buffer.
class Variant {
public:
    Variant() = default;
    ~Variant();
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant fromNumber(double value);
    static Variant fromBool(bool value);
    // Kind 4, copied with a NUL unless `adopt` (then the malloc'ed bytes are taken over); a null text
    // gives script null.
    static Variant fromCString(const char* text, bool adopt = false);
    static Variant fromString(const char* bytes, size_t length, bool adopt = false);
    static Variant fromStdString(const std::string& text) { return fromString(text.data(), text.size()); }
    // Kind 5; adds a reference unless `adopt`. A null object is script null.
    static Variant fromObject(CoreObject* object, bool adopt = false);
    // Kind 0x170; unless `adopt` copies the pointer array and adds a reference to each object.
    static Variant fromObjectArray(CoreObject** objects, uint32_t count, bool adopt = false);
    // kind | 0x100 with count = the whole elements in `byteSize`; copied unless `adopt` (a malloc'ed
    // block).
    static Variant fromBuffer(uint32_t kind, void* bytes, uint32_t byteSize, bool adopt = false);
    // A typed-array view of bytes owned elsewhere, valid only during the current call (undefined for
    // any other kind).
    static Variant borrowedView(uint32_t kind, void* bytes, uint32_t count);
    static Variant fromScriptKey(int index);
    static Variant fromRaw(JSValueRef value);
    static Variant null() { return fromObject(nullptr); }

    uint32_t kind() const { return m_kindWord & 0xff; }
    uint32_t kindWord() const { return m_kindWord; }
    uint32_t count() const { return m_count; }
    void setCount(uint32_t count) { m_count = count; }
    bool isUndefined() const { return kind() == 0 || kind() == VariantUndefined; }
    bool isTypedArray() const { return (kind() & 0x80) != 0; }

    double number() const { return m_payload.number; }
    bool boolean() const { return m_payload.bits != 0; }
    const char* string() const { return static_cast<const char*>(m_payload.pointer); }
    CoreObject* object() const { return static_cast<CoreObject*>(m_payload.pointer); }
    CoreObject* const* objects() const { return static_cast<CoreObject* const*>(m_payload.pointer); }
    void* data() const { return m_payload.pointer; }
    JSValueRef raw() const { return m_payload.raw; }
    int scriptKey() const { return static_cast<int>(m_payload.bits); }

    // The element bytes of a typed array or ArrayBuffer; 0 for every other kind.
    size_t byteLength() const;
    // Number as is, string by strtod, else 0.
    double toNumber() const;
    std::string toText() const;
    bool toBool() const;

private:
    void clear();

    union Payload {
        double number;
        void* pointer;
        JSValueRef raw;
        uint64_t bits;
    } m_payload{.bits = 0};
    uint32_t m_count = 0;
    uint32_t m_kindWord = 0;
};

static_assert(sizeof(Variant) == 16);

}  // namespace tavix
