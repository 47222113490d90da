// Texture copies from the screen while it shows the canvas scaled: the copy holds the canvas
// rectangle at canvas-pixel size, as where the canvas is not scaled, so sizes and sub-copy offsets
// in canvas pixels mean what the game expects.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/webgl/WebGLContext.h"

namespace tavix {

namespace {

// The screen pixel under the centre of canvas pixel `canvas`, as an index from `first`, kept within
// the `count` pixels read.
int sourceIndex(float scale, float offset, int canvas, int first, int count) {
    const int pixel = static_cast<int>(std::floor(offset + scale * (static_cast<float>(canvas) + 0.5f)));
    return std::clamp(pixel - first, 0, count - 1);
}

}  // namespace

bool WebGLContext::screenScaled() const {
    return onScreen() &&
           (ScreenMetrics::getCanvasScaleX() != 1.0f || ScreenMetrics::getCanvasScaleY() != 1.0f);
}

void WebGLContext::copyFromScaledScreen(GLenum target, GLint level, GLenum internalFormat, GLint xoffset,
                                        GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height,
                                        GLint border, bool sub) {
    const float sx = ScreenMetrics::getCanvasScaleX();
    const float sy = ScreenMetrics::getCanvasScaleY();
    const float ox = ScreenMetrics::getCanvasOffsetX();
    const float oy = ScreenMetrics::getCanvasOffsetY();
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
    // The screen pixels the canvas rectangle covers.
    const int left = static_cast<int>(std::floor(ox + sx * static_cast<float>(x)));
    const int bottom = static_cast<int>(std::floor(oy + sy * static_cast<float>(y)));
    const int columns =
        std::max(1, static_cast<int>(std::ceil(ox + sx * static_cast<float>(x + width))) - left);
    const int rows =
        std::max(1, static_cast<int>(std::ceil(oy + sy * static_cast<float>(y + height))) - bottom);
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
    std::vector<uint8_t> screen(static_cast<size_t>(columns) * rows * 4, 0);
    GLState::flush();
    GLState::readPixels(left, bottom, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());

    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        const int from = sourceIndex(sy, oy, y + row, bottom, rows);
        for (int column = 0; column < width; ++column) {
            const int at = sourceIndex(sx, ox, x + column, left, columns);
            std::copy_n(&screen[(static_cast<size_t>(from) * columns + at) * 4], 4,
                        &canvas[(static_cast<size_t>(row) * width + column) * 4]);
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
