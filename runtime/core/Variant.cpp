/*
 * Carries out Variant's ownership rules. Each factory sets the kind word, count and payload, and
 * clear is the one place that gives them back: it releases object references, frees strings and
 * owned arrays, and leaves borrowed views alone. The move operations hand the three fields over
 * and zero the source, so only one Variant ever clears a payload. toNumber, toText and toBool read
 * the payload by kind and fall back to 0, an empty string or a nonzero test for the kinds they do
 * not name.
 */
#include "runtime/core/Variant.h"

#include "oskit/foundation/DecimalText.h"
#include "runtime/core/CoreObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tavix {

namespace {

// Bytes per element for the typed-array kinds; 0 for every other kind makes byteLength() 0.
size_t elementSize(uint32_t kind) {
    switch (kind) {
        case VariantInt8Array:
        case VariantUint8Array:
        case VariantArrayBuffer:
            return 1;
        case VariantInt16Array:
        case VariantUint16Array:
            return 2;
        case VariantInt32Array:
        case VariantUint32Array:
        case VariantFloat32Array:
            return 4;
        case VariantFloat64Array:
            return 8;
        default:
            return 0;
    }
}

// Zeroes `extra` bytes after the copy: strings pass 1 so the copy stays NUL-terminated.
void* copyBytes(const void* bytes, size_t size, size_t extra) {
    void* block = std::malloc(size + extra);
    if (block) {
        if (size) {
            std::memcpy(block, bytes, size);
        }
        std::memset(static_cast<char*>(block) + size, 0, extra);
    }
    return block;
}

}  // namespace

Variant::~Variant() {
    clear();
}

// The source is left as kind 0 with a zero payload, which its destructor treats as nothing to
// free.
Variant::Variant(Variant&& other) noexcept
    : m_payload(std::exchange(other.m_payload, Payload{.bits = 0})),
      m_count(std::exchange(other.m_count, 0)),
      m_kindWord(std::exchange(other.m_kindWord, 0)) {}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        clear();
        m_payload = std::exchange(other.m_payload, Payload{.bits = 0});
        m_count = std::exchange(other.m_count, 0);
        m_kindWord = std::exchange(other.m_kindWord, 0);
    }
    return *this;
}

void Variant::clear() {
    uint32_t k = kind();
    if (k == VariantObject) {
        if (object()) {
            object()->release();
        }
    } else if (k == VariantString) {
        std::free(m_payload.pointer);
    } else if ((k & 0x80) || k == VariantObjectArray) {
        if (m_count != 0 && m_payload.pointer) {
            if (k == VariantObjectArray) {
                CoreObject** list = static_cast<CoreObject**>(m_payload.pointer);
                for (uint32_t i = 0; i < m_count; ++i) {
                    if (list[i]) {
                        list[i]->release();
                    }
                }
            }
            // Borrowed bytes belong to a script array and are never freed here.
            if (!(m_kindWord & kVariantBorrowed)) {
                std::free(m_payload.pointer);
            }
        }
    }
    m_payload.bits = 0;
    m_count = 0;
    m_kindWord = 0;
}

Variant Variant::fromNumber(double value) {
    Variant v;
    v.m_kindWord = VariantNumber;
    v.m_payload.number = value;
    return v;
}

Variant Variant::fromBool(bool value) {
    Variant v;
    v.m_kindWord = VariantBoolean;
    v.m_payload.bits = value ? 1 : 0;
    return v;
}

Variant Variant::fromCString(const char* text, bool adopt) {
    if (!text) {
        return null();
    }
    return fromString(text, std::strlen(text), adopt);
}

Variant Variant::fromString(const char* bytes, size_t length, bool adopt) {
    if (!bytes) {
        return null();
    }
    Variant v;
    v.m_kindWord = VariantString;
    v.m_count = static_cast<uint32_t>(length);
    // Adopted bytes must be a malloc'ed block, since clear frees them with free; the count leaves
    // out the copy's trailing NUL.
    v.m_payload.pointer = adopt ? const_cast<char*>(bytes) : copyBytes(bytes, length, 1);
    return v;
}

Variant Variant::fromObject(CoreObject* object, bool adopt) {
    Variant v;
    v.m_kindWord = VariantObject;
    v.m_payload.pointer = object;
    if (object && !adopt) {
        object->retain();
    }
    return v;
}

Variant Variant::fromObjectArray(CoreObject** objects, uint32_t count, bool adopt) {
    Variant v;
    v.m_kindWord = VariantObjectArray | kVariantOwned;
    v.m_count = count;
    // An empty list keeps no block, and an adopted one is freed at once.
    if (count == 0) {
        if (adopt) {
            std::free(objects);
        }
        return v;
    }
    // Adopting takes over the array and the references it already holds; clear releases each
    // non-null entry and frees the array.
    if (adopt) {
        v.m_payload.pointer = objects;
        return v;
    }
    CoreObject** copy = static_cast<CoreObject**>(copyBytes(objects, count * sizeof(CoreObject*), 0));
    if (!copy) {
        v.m_count = 0;
        return v;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (copy[i]) {
            copy[i]->retain();
        }
    }
    v.m_payload.pointer = copy;
    return v;
}

Variant Variant::fromBuffer(uint32_t kind, void* bytes, uint32_t byteSize, bool adopt) {
    Variant v;
    v.m_kindWord = (kind & 0xff) | kVariantOwned;
    // The element count, so byteLength() never reaches past the block even when a caller does not
    // set the count itself.
    size_t size = elementSize(kind & 0xff);
    // Worked: a Float32Array with byteSize 10 gets count 2, so byteLength() is 8; kinds with no
    // element size keep the byte count.
    v.m_count = size ? static_cast<uint32_t>(byteSize / size) : byteSize;
    if (byteSize == 0) {
        if (adopt) {
            std::free(bytes);
        }
        return v;
    }
    v.m_payload.pointer = adopt ? bytes : copyBytes(bytes, byteSize, 0);
    // A failed copy leaves count 0, so clear and byteLength treat the buffer as empty.
    if (!v.m_payload.pointer) {
        v.m_count = 0;
    }
    return v;
}

Variant Variant::borrowedView(uint32_t kind, void* bytes, uint32_t count) {
    Variant v;
    // Only kinds with bit 0x80 (typed arrays and ArrayBuffer) can be borrowed; any other kind
    // stays undefined.
    if (!(kind & 0x80)) {
        return v;
    }
    v.m_kindWord = (kind & 0xff) | kVariantBorrowed;
    v.m_payload.pointer = bytes;
    v.m_count = bytes ? count : 0;
    return v;
}

Variant Variant::fromScriptKey(int index) {
    Variant v;
    v.m_kindWord = VariantScriptKey;
    v.m_payload.bits = static_cast<uint64_t>(index);
    return v;
}

Variant Variant::fromRaw(JSValueRef value) {
    Variant v;
    v.m_kindWord = VariantRaw;
    v.m_payload.raw = value;
    return v;
}

size_t Variant::byteLength() const {
    return static_cast<size_t>(m_count) * elementSize(kind());
}

double Variant::toNumber() const {
    switch (kind()) {
        case VariantNumber:
            return m_payload.number;
        case VariantString:
            return string() ? oskit::parseDecimalPrefix(string()).value : 0;
        default:
            return 0;
    }
}

std::string Variant::toText() const {
    switch (kind()) {
        // Kind 0 is the default-constructed Variant, read as undefined like kind 1.
        case 0:
        case VariantUndefined:
            return "undefined";
        case VariantNumber: {
            return oskit::formatFixed(m_payload.number);
        }
        case VariantBoolean:
            return boolean() ? "true" : "false";
        case VariantString:
            // Uses the stored count, so NUL bytes inside the string are kept.
            return string() ? std::string(string(), m_count) : std::string();
        case VariantObject:
            return object() ? "[Object]" : "null";
        default:
            return std::string();
    }
}

bool Variant::toBool() const {
    uint32_t k = kind();
    if ((k & 0x80) != 0) {
        return m_count != 0;
    }
    switch (k) {
        case VariantNumber:
            // The self-comparison makes NaN false.
            return m_payload.number != 0 && m_payload.number == m_payload.number;
        case VariantString:
            return m_count != 0;
        default:
            // Booleans, objects, object arrays, script keys and raw handles are true when their
            // payload is nonzero; undefined has a zero payload.
            return m_payload.bits != 0;
    }
}

}  // namespace tavix
