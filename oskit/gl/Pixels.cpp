/*
 * Converts between GL's bottom-up rows and Image's top-down rows. readPixels reads into a packed
 * buffer and flips it, readFramebuffer binds a framebuffer around that read, and glErrorName turns
 * error codes into text.
 */
#include "oskit/gl/Pixels.h"

#include <algorithm>
#include <cstdio>

#include "oskit/gl/Objects.h"

namespace oskit::gl {

std::array<std::uint8_t, 4> Image::pixel(int x, int y) const {
    // There is no bounds check, so (x, y) must lie inside the image; in a 3-wide image, pixel (1,
    // 2) starts at byte (2*3+1)*4 = 28.
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, std::array<std::uint8_t, 4> value) {
    std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    std::copy(value.begin(), value.end(), p);
}

void flipRows(std::uint8_t* pixels, int width, int height, int bytesPerPixel) {
    const std::size_t stride = static_cast<std::size_t>(width) * bytesPerPixel;
    // Rows are swapped in pairs from the outside in: the middle row of an odd height stays put,
    // and a height of 0 or 1 does nothing.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels + top * stride, pixels + (top + 1) * stride, pixels + bottom * stride);
    }
}

Image readPixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    Image image(width, height);
    GLint previousAlignment = 4;
    // The caller's pack alignment is saved and restored around the read, so the context's state is
    // left as it was.
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    flipRows(image.rgba.data(), width, height);
    return image;
}

Image readFramebuffer(GLuint framebuffer, int width, int height) {
    FramebufferBindingScope binding(framebuffer);
    return readPixels(0, 0, width, height);
}

std::string glErrorName(GLenum error) {
    switch (error) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: break;
    }
    // Any other code prints as at least four hex digits, so 1 gives "0x0001".
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X", error);
    return text;
}

}  // namespace oskit::gl
