// Texture copies from the screen while it shows the canvas scaled or moved: the copy holds the canvas
// rectangle at canvas-pixel size, as where the canvas is not scaled, so sizes and sub-copy offsets
// in canvas pixels mean what the game expects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/webgl/WebGLContext.h"

namespace tavix {

namespace {

// The screen pixel under the centre of canvas pixel `canvas`. In 64 bits: script coordinates
// scaled to the screen may lie far outside an int's range.
int64_t screenPixel(double scale, double offset, int64_t canvas) {
    return static_cast<int64_t>(std::floor(offset + scale * (static_cast<double>(canvas) + 0.5)));
}

// [first, end) of the screen's `size` pixels that canvas pixels [from, from + count) cover.
std::pair<int, int> screenSpan(double scale, double offset, int64_t from, int64_t count, int size) {
    auto clamped = [size](double pixel) {
        return static_cast<int>(std::clamp(pixel, 0.0, static_cast<double>(size)));
    };
    return {clamped(std::floor(offset + scale * static_cast<double>(from))),
            clamped(std::ceil(offset + scale * static_cast<double>(from + count)))};
}

}  // namespace

bool WebGLContext::screenScaled() const {
    return onScreen() &&
           (ScreenMetrics::getCanvasScaleX() != 1.0f || ScreenMetrics::getCanvasScaleY() != 1.0f ||
            ScreenMetrics::getCanvasOffsetX() != 0.0f || ScreenMetrics::getCanvasOffsetYFromBottom() != 0.0f);
}

void WebGLContext::copyFromScaledScreen(GLenum target, GLint level, GLenum internalFormat, GLint xoffset,
                                        GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height,
                                        GLint border, bool sub) {
    const float sx = ScreenMetrics::getCanvasScaleX();
    const float sy = ScreenMetrics::getCanvasScaleY();
    const float ox = ScreenMetrics::getCanvasOffsetX();
    const float oy = ScreenMetrics::getCanvasOffsetYFromBottom();
    const int limit = m_glContext->maxTextureSize();
    if (width <= 0 || height <= 0 || width > limit || height > limit || sx <= 0.0f || sy <= 0.0f) {
        // Nothing to read: GL answers an empty, negative or oversized size itself.
        if (sub) {
            GLState::copyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
        } else {
            glCopyTexImage2D(target, level, internalFormat, x, y, width, height, border);
        }
        return;
    }
    // The screen pixels the canvas rectangle covers, within the screen: what lies outside reads
    // as zeros.
    const auto [left, right] = screenSpan(sx, ox, x, width, ScreenMetrics::getPhysicalWidth());
    const auto [bottom, top] = screenSpan(sy, oy, y, height, ScreenMetrics::getPhysicalHeight());
    const int columns = right - left;
    const int rows = top - bottom;
    // Rows of 4-byte pixels are packed tightly at an alignment of up to 4; 8 would pad odd widths.
    GLState* state = GLState::current();
    const GLint packAlignment = state->packAlignment;
    const GLint unpackAlignment = state->unpackAlignment;
    if (packAlignment > 4) {
        GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    if (unpackAlignment > 4) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);
    if (columns > 0 && rows > 0) {
        std::vector<uint8_t> screen(static_cast<size_t>(columns) * rows * 4, 0);
        GLState::flush();
        GLState::readPixels(left, bottom, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
        for (int row = 0; row < height; ++row) {
            const int64_t from = screenPixel(sy, oy, int64_t{y} + row) - bottom;
            for (int column = 0; column < width && from >= 0 && from < rows; ++column) {
                const int64_t at = screenPixel(sx, ox, int64_t{x} + column) - left;
                if (at >= 0 && at < columns) {
                    std::copy_n(&screen[(static_cast<size_t>(from) * columns + static_cast<size_t>(at)) * 4],
                                4, &canvas[(static_cast<size_t>(row) * width + column) * 4]);
                }
            }
        }
    }

    // GL copies from a framebuffer holding those pixels, converting them to the texture's format as
    // a copy from the screen would.
    const GLuint screenFramebuffer = state->framebuffer;
    const GLuint bound2D = GLState::getBoundTexture(state->activeUnit, GL_TEXTURE_2D);
    const GLuint picture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, picture);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        canvas.data());
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
    GLState::bindTexture(GL_TEXTURE_2D, bound2D);
    if (sub) {
        GLState::copyTexSubImage2D(target, level, xoffset, yoffset, 0, 0, width, height);
    } else {
        glCopyTexImage2D(target, level, internalFormat, 0, 0, width, height, border);
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
    GLState::deleteFramebuffer(framebuffer);
    GLState::deleteTexture(picture);
    if (packAlignment > 4) {
        GLState::pixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    if (unpackAlignment > 4) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    }
}

}  // namespace tavix
