#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>

namespace tavix {

// Argument shapes of the WebGL operations beyond plain numbers, as the binding converts them.

// A uniform location as GL numbers it (-1 for null) and the tag of the program it came from (0: a
// location of no particular program, as the runtime's own drawing uses). Script holds both as one
// code: the tag above the low 16 bits, the location plus one in them; 0 is null.
struct UniformLocation {
    int32_t value = -1;
    uint16_t program = 0;

    static UniformLocation fromCode(uint32_t code) {
        if (code == 0) {
            return {};
        }
        return {static_cast<int32_t>(code & 0xFFFFu) - 1, static_cast<uint16_t>(code >> 16)};
    }
    // 0 (null) for a location the code cannot hold.
    static uint32_t code(int32_t location, uint16_t program) {
        if (location < 0 || location >= 0xFFFF || program > 0x7FFF) {
            return 0;
        }
        return static_cast<uint32_t>(program) << 16 | static_cast<uint32_t>(location + 1);
    }
};

// Element arrays of the uniform and vertex-attribute calls; `count` whole elements.
struct FloatArray {
    const float* data = nullptr;
    size_t count = 0;
};

struct IntArray {
    const int32_t* data = nullptr;
    size_t count = 0;
};

// Bytes of a typed array or ArrayBuffer; `type` is kJSTypedArrayTypeArrayBuffer for a plain buffer
// and kJSTypedArrayTypeNone when the value was neither (then no data).
struct ByteView {
    void* data = nullptr;
    size_t byteLength = 0;
    JSTypedArrayType type = kJSTypedArrayTypeNone;
};

}  // namespace tavix
