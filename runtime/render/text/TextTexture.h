#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace tavix {

// The pixel block one text line is rasterised into and the one GL texture it is uploaded to for
// drawing; both shared by every canvas of the process and made on the first text draw. The block
// only grows. Main thread, with a GL context of the runtime's share group current.
class TextTexture {
public:
    static bool exists();
    // The texture, made on first use (LINEAR filtering, clamped).
    static GLuint texture();
    // A cleared block of width x height RGBA pixels (width x 4 bytes a row).
    static uint8_t* resize(int width, int height);
    static int width();
    static int height();
    // Deletes the texture and frees the block.
    static void release();
};

}  // namespace tavix
