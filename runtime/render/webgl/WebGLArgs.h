#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>

namespace tavix {

// Argument shapes of the WebGL operations beyond plain numbers, as the binding converts them.

// A uniform location as GL numbers it (-1 for null) and the link of the program it came from (0: a
// location of no particular program, as the runtime's own drawing uses). Script holds a code that
// UniformLocationCodes gave out for it; 0 is null.
struct UniformLocation {
    int32_t value = -1;
    uint64_t link = 0;

    // A code no live link holds gives a location that every program refuses.
    static UniformLocation fromCode(uint32_t code);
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
