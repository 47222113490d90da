#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace oskit::gl {

// An RGBA8 picture stored top row first (as images and screens are), 4 bytes per pixel, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    void setPixel(int x, int y, std::array<std::uint8_t, 4> value);
    std::uint8_t* row(int y) { return rgba.data() + static_cast<std::size_t>(y) * width * 4; }
    const std::uint8_t* row(int y) const { return rgba.data() + static_cast<std::size_t>(y) * width * 4; }
};

// Reads the rectangle (x, y, width, height) of the bound framebuffer, in GL window coordinates
// (origin at the bottom left as glReadPixels has it), as RGBA8 with the top row first.
Image readPixels(int x, int y, int width, int height);

// Reads all of `framebuffer` (width x height pixels; 0 is the current surface) top row first,
// restoring the previous framebuffer binding.
Image readFramebuffer(GLuint framebuffer, int width, int height);

// Reverses the row order of tightly packed rows in place (bottom-up <-> top-down).
void flipRows(std::uint8_t* pixels, int width, int height, int bytesPerPixel = 4);

// The GL error name ("GL_INVALID_OPERATION") of a glGetError code, or its value in hex.
std::string glErrorName(GLenum error);

}  // namespace oskit::gl
