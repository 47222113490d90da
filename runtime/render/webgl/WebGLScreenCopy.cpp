// Texture copies and reads from the screen while it shows the canvas scaled or moved: they hold the
// canvas rectangle at canvas-pixel size, as where the canvas is not scaled, so sizes, offsets and
// coordinates in canvas pixels mean what the game expects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

std::vector<uint8_t> WebGLContext::sampleScaledScreen(GLint x, GLint y, GLsizei width, GLsizei height) const {
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);
    // Only the drawing buffer's own pixels come from the screen; around it the screen shows the
    // page, which reads as zeros.
    const DrawingBufferPart part = drawingBufferPart(x, y, width, height);
    if (part.empty()) {
        return canvas;
    }
    const float sx = ScreenMetrics::getCanvasScaleX();
    const float sy = ScreenMetrics::getCanvasScaleY();
    const float ox = ScreenMetrics::getCanvasOffsetX();
    const float oy = ScreenMetrics::getCanvasOffsetYFromBottom();
    // The screen pixels that part covers, within the screen: what lies outside reads as zeros.
    const auto [left, right] =
        screenSpan(sx, ox, part.left, part.right - part.left, ScreenMetrics::getPhysicalWidth());
    const auto [bottom, top] =
        screenSpan(sy, oy, part.bottom, part.top - part.bottom, ScreenMetrics::getPhysicalHeight());
    const int columns = right - left;
    const int rows = top - bottom;
    if (columns <= 0 || rows <= 0) {
        return canvas;
    }
    // Rows of 4-byte pixels are packed tightly at an alignment of up to 4; 8 would pad odd widths.
    const GLint packAlignment = GLState::current()->packAlignment;
    if (packAlignment > 4) {
        GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    std::vector<uint8_t> screen(static_cast<size_t>(columns) * rows * 4, 0);
    GLState::flush();
    GLState::readPixels(left, bottom, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
    if (packAlignment > 4) {
        GLState::pixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    for (int64_t canvasY = part.bottom; canvasY < part.top; ++canvasY) {
        const int64_t from = screenPixel(sy, oy, canvasY) - bottom;
        if (from < 0 || from >= rows) {
            continue;
        }
        const auto row = static_cast<size_t>(canvasY - y);
        for (int64_t canvasX = part.left; canvasX < part.right; ++canvasX) {
            const int64_t at = screenPixel(sx, ox, canvasX) - left;
            if (at >= 0 && at < columns) {
                std::copy_n(&screen[(static_cast<size_t>(from) * columns + static_cast<size_t>(at)) * 4], 4,
                            &canvas[(row * static_cast<size_t>(width) + static_cast<size_t>(canvasX - x)) * 4]);
            }
        }
    }
    return canvas;
}

void WebGLContext::withPictureBound(const std::vector<uint8_t>& pixels, GLsizei width, GLsizei height,
                                    const std::function<void()>& use) {
    GLState* state = GLState::current();
    const GLint unpackAlignment = state->unpackAlignment;
    if (unpackAlignment > 4) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    const GLuint screenFramebuffer = state->framebuffer;
    const GLuint bound2D = GLState::getBoundTexture(state->activeUnit, GL_TEXTURE_2D);
    const GLuint picture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, picture);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
    GLState::bindTexture(GL_TEXTURE_2D, bound2D);
    if (unpackAlignment > 4) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    }
    use();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
    GLState::deleteFramebuffer(framebuffer);
    GLState::deleteTexture(picture);
}

void WebGLContext::copyFromScaledScreen(GLenum target, GLint level, GLenum internalFormat, GLint xoffset,
                                        GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height,
                                        GLint border, bool sub) {
    const int limit = m_glContext->maxTextureSize();
    if (width <= 0 || height <= 0 || width > limit || height > limit || ScreenMetrics::getCanvasScaleX() <= 0.0f ||
        ScreenMetrics::getCanvasScaleY() <= 0.0f) {
        // Nothing to read: GL answers an empty, negative or oversized size itself.
        if (sub) {
            GLState::copyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
        } else {
            glCopyTexImage2D(target, level, internalFormat, x, y, width, height, border);
        }
        return;
    }
    // GL copies from a framebuffer holding those pixels, converting them to the texture's format as
    // a copy from the screen would.
    if (!sub) {
        withPictureBound(sampleScaledScreen(x, y, width, height), width, height, [&] {
            glCopyTexImage2D(target, level, internalFormat, 0, 0, width, height, border);
        });
        return;
    }
    // A sub-copy leaves the texels whose source lies outside the drawing buffer as they are.
    const DrawingBufferPart part = drawingBufferPart(x, y, width, height);
    if (part.empty()) {
        return;
    }
    const auto columns = static_cast<GLsizei>(part.right - part.left);
    const auto rows = static_cast<GLsizei>(part.top - part.bottom);
    withPictureBound(
        sampleScaledScreen(static_cast<GLint>(part.left), static_cast<GLint>(part.bottom), columns, rows),
        columns, rows, [&] {
            GLState::copyTexSubImage2D(target, level, static_cast<GLint>(xoffset + (part.left - x)),
                                       static_cast<GLint>(yoffset + (part.bottom - y)), 0, 0, columns, rows);
        });
}

WebGLContext::DrawingBufferPart WebGLContext::drawingBufferPart(GLint x, GLint y, GLsizei width,
                                                                GLsizei height) const {
    // A context without a canvas has the screen for its drawing buffer: no more than a texture's
    // largest size of it is ever shown.
    const int64_t bufferWidth = m_hasCanvas ? m_width : m_glContext->maxTextureSize();
    const int64_t bufferHeight = m_hasCanvas ? m_height : m_glContext->maxTextureSize();
    return partInside(x, y, width, height, bufferWidth, bufferHeight);
}

WebGLContext::DrawingBufferPart WebGLContext::partInside(GLint x, GLint y, GLsizei w, GLsizei h, int64_t width,
                                                         int64_t height) {
    return {std::max<int64_t>(x, 0), std::max<int64_t>(y, 0), std::min<int64_t>(int64_t{x} + w, width),
            std::min<int64_t>(int64_t{y} + h, height)};
}

bool WebGLContext::readsScaledScreen(GLint x, GLint y, GLsizei width, GLsizei height) const {
    if (!onScreen()) {
        return false;
    }
    return screenScaled() || (m_hasCanvas && (x < 0 || y < 0 || int64_t{x} + width > m_width ||
                                              int64_t{y} + height > m_height));
}

void WebGLContext::readScaledScreen(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                    size_t pixelSize, uint8_t* out) {
    // The bytes of pixels outside the drawing buffer are left as they are; its own pixels are
    // sampled from the screen.
    const DrawingBufferPart inside = drawingBufferPart(x, y, width, height);
    if (inside.empty()) {
        return;
    }
    const auto columns = static_cast<GLsizei>(inside.right - inside.left);
    const auto rows = static_cast<GLsizei>(inside.top - inside.bottom);
    // GL converts to the format and type asked from a framebuffer holding those pixels, and
    // answers a pair it cannot read with its error.
    withPictureBound(
        sampleScaledScreen(static_cast<GLint>(inside.left), static_cast<GLint>(inside.bottom), columns, rows),
        columns, rows, [&] {
            placeReadPart(x, y, width, inside, pixelSize, out, [&](std::vector<uint8_t>& part) {
                GLState::readPixels(0, 0, columns, rows, format, type, part.data());
            });
        });
}

void WebGLContext::placeReadPart(GLint x, GLint y, GLsizei width, const DrawingBufferPart& inside,
                                 size_t pixelSize, uint8_t* out,
                                 const std::function<void(std::vector<uint8_t>&)>& read) {
    const auto alignment = static_cast<uint64_t>(std::max(1, GLState::current()->packAlignment));
    const uint64_t stride = (static_cast<uint64_t>(width) * pixelSize + alignment - 1) / alignment * alignment;
    const auto columns = static_cast<uint64_t>(inside.right - inside.left);
    const auto rows = static_cast<uint64_t>(inside.top - inside.bottom);
    const uint64_t partStride = (columns * pixelSize + alignment - 1) / alignment * alignment;
    std::vector<uint8_t> part(partStride * rows, 0);
    read(part);
    for (uint64_t row = 0; row < rows; ++row) {
        std::copy_n(&part[row * partStride], columns * pixelSize,
                    out + static_cast<uint64_t>(inside.bottom - y + static_cast<int64_t>(row)) * stride +
                        static_cast<uint64_t>(inside.left - x) * pixelSize);
    }
}

}  // namespace tavix
