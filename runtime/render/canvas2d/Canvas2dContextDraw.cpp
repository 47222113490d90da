// Canvas2dContext: paths, rectangles, images, written-back pixels and text.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/canvas2d/ImageDrawCommand.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/PixelTexture.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

constexpr float kNoSize = 1.1920929e-7f;

// Whether the value's whole part is 0, so that any size below one pixel in magnitude counts as
// empty. For example 0.9 and -0.5 are true, and 1.0 is false. The clamp keeps the cast to long
// long within range.
bool truncatesToZero(float value) {
    return static_cast<long long>(std::clamp(value, -1e18f, 1e18f)) == 0;
}

}  // namespace

// A path point is placed by the matrix of its call: a move waiting to be sent goes out before the
// matrix changes.
void Canvas2dContext::sendPendingMove() {
    // moveTo only records its point, and it is sent here just before the next segment or matrix
    // change needs it.
    if (m_pendingMove) {
        m_pendingMove = false;
        m_renderer->moveTo(m_pendingX, m_pendingY);
    }
}

void Canvas2dContext::beginPath() {
    ensureFrame();
    if (m_renderer) {
        m_renderer->beginPath();
    }
}

void Canvas2dContext::closePath() {
    ensureFrame();
    if (m_renderer) {
        m_renderer->closePath();
    }
}

void Canvas2dContext::moveTo(float x, float y) {
    if (!finiteNumbers(x, y)) {
        return;
    }
    ensureFrame();
    // The point waits here rather than going to the renderer, so a run of moves sends only the
    // last one.
    m_pendingX = x;
    m_pendingY = y;
    m_pendingMove = true;
}

void Canvas2dContext::lineTo(float x, float y) {
    ensureFrame();
    // ensureFrame runs even for invalid points, so a frame may open with nothing added.
    if (!m_renderer || !finiteNumbers(x, y)) {
        return;
    }
    sendPendingMove();
    m_renderer->lineTo(x, y);
}

void Canvas2dContext::quadraticCurveTo(float cpx, float cpy, float x, float y) {
    ensureFrame();
    if (!m_renderer || !finiteNumbers(cpx, cpy, x, y)) {
        return;
    }
    sendPendingMove();
    m_renderer->quadTo(cpx, cpy, x, y);
}

void Canvas2dContext::bezierCurveTo(float cp1x, float cp1y, float cp2x, float cp2y, float x, float y) {
    ensureFrame();
    if (!m_renderer || !finiteNumbers(cp1x, cp1y, cp2x, cp2y, x, y)) {
        return;
    }
    sendPendingMove();
    m_renderer->bezierTo(cp1x, cp1y, cp2x, cp2y, x, y);
}

void Canvas2dContext::arc(bool anticlockwise, float x, float y, float radius, float startAngle,
                          float endAngle) {
    ensureFrame();
    // A negative radius is an error in a browser; nothing is added.
    if (!m_renderer || radius < 0 || !finiteNumbers(x, y, radius, startAngle, endAngle)) {
        return;
    }
    sendPendingMove();
    m_renderer->arc(x, y, radius, startAngle, endAngle,
                    anticlockwise ? Winding::CounterClockwise : Winding::Clockwise);
}

void Canvas2dContext::rect(float x, float y, float w, float h) {
    ensureFrame();
    // Unlike the segment calls, rect does not send a waiting move, because it adds its own closed
    // subpath.
    if (m_renderer && finiteNumbers(x, y, w, h)) {
        m_renderer->rect(x, y, w, h);
    }
}

void Canvas2dContext::fillWith(FillRule rule) {
    ensureFrame();
    if (m_renderer) {
        m_renderer->fill(rule);
    }
}

void Canvas2dContext::stroke() {
    ensureFrame();
    if (m_renderer) {
        m_renderer->stroke();
    }
}

void Canvas2dContext::clipWith(FillRule rule) {
    ensureFrame();
    if (m_renderer) {
        m_renderer->clip(rule);
        // Kept for the frames after this one. Past this many a state's further clips hold only
        // until the frame ends, so that a script clipping in a loop cannot make every frame
        // begin with thousands.
        constexpr size_t kMostKeptClips = 64;
        // Past 64 clips in one state, further clips are applied only in the renderer and are lost
        // when the next frame begins.
        if (m_state.clips.size() < kMostKeptClips) {
            m_state.clips.push_back(
                std::make_shared<const VectorContext::ClipPath>(m_renderer->currentClipPath(rule)));
        }
    }
}

bool Canvas2dContext::operationClearsOutside() const {
    // The stored code starts at 1, as in applyState.
    return CompositeState::forOperation(m_state.composite - 1).clearsOutside;
}

// True when the rectangle, mapped by the matrix, misses the canvas, so drawing it changes nothing.
// An operation that clears where nothing is drawn changes the whole canvas wherever the draw lies.
bool Canvas2dContext::culled(float x, float y, float w, float h) const {
    if (operationClearsOutside()) {
        return false;
    }
    // Negative sizes are flipped to a positive span first: x = 10 with w = -4 covers 6 to 10.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    const float xs[4] = {x, x, x + w, x + w};
    const float ys[4] = {y + h, y, y + h, y};
    // maxX and maxY start at -1, because the test below needs them above 0 anyway.
    float minX = 3.4028235e38f, minY = 3.4028235e38f, maxX = -1, maxY = -1;
    const Transform2D matrix = drawMatrix();
    for (int i = 0; i < 4; ++i) {
        float px, py;
        // All four corners are mapped because a rotated or skewed matrix can put any corner at the
        // extreme.
        matrix.apply(xs[i], ys[i], px, py);
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    // Culled unless the mapped box overlaps (0, 0)-(width, height). On a 100 x 100 canvas with the
    // identity matrix, the rectangle (-20, 10, 10, 10) has maxX = -10 and is culled.
    return !(maxX > 0 && maxY > 0 && minX < static_cast<float>(m_surface.width()) &&
             minY < static_cast<float>(m_surface.height()));
}

void Canvas2dContext::fillRect(float x, float y, float w, float h) {
    // Culling runs before ensureFrame, so an off-canvas fill does not open a frame.
    if (!finiteNumbers(x, y, w, h) || culled(x, y, w, h)) {
        return;
    }
    ensureFrame();
    if (m_renderer) {
        m_renderer->fillRect(x, y, w, h);
    }
}

void Canvas2dContext::strokeRect(float x, float y, float w, float h) {
    // The stroke reaches past the rectangle by half its width (a miter corner by more).
    const float margin = m_state.lineWidth * m_state.miterLimit;
    if (!finiteNumbers(x, y, w, h) || culled(x - margin, y - margin, w + 2 * margin, h + 2 * margin)) {
        return;
    }
    ensureFrame();
    if (m_renderer) {
        m_renderer->strokeRect(x, y, w, h);
    }
}

void Canvas2dContext::clearRect(float x, float y, float w, float h) {
    // A zero width or height clears nothing and is dropped before a frame opens.
    if (!finiteNumbers(x, y, w, h) || w == 0 || h == 0 || culled(x, y, w, h)) {
        return;
    }
    ensureFrame();
    if (m_renderer) {
        m_renderer->clearRect(x, y, w, h);
    }
}

// ---- images -------------------------------------------------------------------------------------

void Canvas2dContext::queueImage(Image* image, WebGLTexture* texture, float sx, float sy, float sw, float sh,
                                 float sourceWidth, float sourceHeight, float dx, float dy, float dw,
                                 float dh) {
    // Each size must be at least one pixel in magnitude, and the source must have positive
    // dimensions.
    if (truncatesToZero(sw) || truncatesToZero(sh) || truncatesToZero(dw) || truncatesToZero(dh) ||
        sourceWidth <= 0 || sourceHeight <= 0 || culled(dx, dy, dw, dh)) {
        return;
    }
    // Negative source sizes are flipped and then normalised to texture space. With sx = 50, sw =
    // -20 and a width of 100, u runs from 0.3 to 0.5.
    const float left = (sw < 0 ? sx + sw : sx) / sourceWidth;
    const float right = left + std::fabs(sw) / sourceWidth;
    const float top = (sh < 0 ? sy + sh : sy) / sourceHeight;
    const float bottom = top + std::fabs(sh) / sourceHeight;
    const float xs[4] = {dx, dx, dx + dw, dx + dw};
    const float ys[4] = {dy + dh, dy, dy + dh, dy};
    const float us[4] = {left, left, right, right};
    const float vs[4] = {bottom, top, bottom, top};
    Vertex corners[4];
    const Transform2D matrix = drawMatrix();
    // Corners are mapped by the matrix here, on the CPU, before the command is queued.
    for (int i = 0; i < 4; ++i) {
        float px, py;
        matrix.apply(xs[i], ys[i], px, py);
        corners[i] = {px, py, us[i], vs[i]};
    }
    ensureFrame();
    if (!m_renderer) {
        return;
    }
    std::unique_ptr<ImageDrawCommand> command =
        image ? ImageDrawCommand::ofImage(image, corners) : ImageDrawCommand::ofTexture(texture, corners);
    // The smoothing in force at the moment of the call is stored in the command.
    command->setSmoothing(m_state.imageSmoothing);
    m_renderer->image(std::move(command));
}

void Canvas2dContext::drawImage(Image* image, float dx, float dy) {
    if (!image) {
        logMessage(LogError, "nativeDrawImage: image is null");
        return;
    }
    const float w = static_cast<float>(image->width());
    const float h = static_cast<float>(image->height());
    // An image with no pixels (not yet loaded, for instance) draws nothing.
    if (w <= 0 || h <= 0) {
        return;
    }
    drawImage(image, 0, 0, w, h, dx, dy, w, h);
}

void Canvas2dContext::drawImage(Image* image, float dx, float dy, float dw, float dh) {
    if (!image) {
        logMessage(LogError, "nativeDrawImage: image is null");
        return;
    }
    const float w = static_cast<float>(image->width());
    const float h = static_cast<float>(image->height());
    // The destination check catches zero only; truncatesToZero later drops any size below one
    // pixel.
    if (w <= 0 || h <= 0 || dw == 0 || dh == 0) {
        return;
    }
    drawImage(image, 0, 0, w, h, dx, dy, dw, dh);
}

void Canvas2dContext::drawImage(Image* image, float sx, float sy, float sw, float sh, float dx, float dy,
                                float dw, float dh) {
    if (!image) {
        logMessage(LogError, "nativeDrawImage: image is null");
        return;
    }
    // The source rectangle is not clamped to the image; queueImage maps it straight into texture
    // coordinates.
    if (!finiteNumbers(sx, sy, sw, sh, dx, dy, dw, dh)) {
        return;
    }
    queueImage(image, nullptr, sx, sy, sw, sh, static_cast<float>(image->width()),
               static_cast<float>(image->height()), dx, dy, dw, dh);
}

void Canvas2dContext::drawCanvas(HTMLCanvasElement* canvas, float dx, float dy) {
    if (canvas) {
        const float w = static_cast<float>(canvas->width());
        const float h = static_cast<float>(canvas->height());
        drawCanvas(canvas, 0, 0, w, h, dx, dy, w, h);
    }
}

void Canvas2dContext::drawCanvas(HTMLCanvasElement* canvas, float dx, float dy, float dw, float dh) {
    if (canvas) {
        drawCanvas(canvas, 0, 0, static_cast<float>(canvas->width()), static_cast<float>(canvas->height()),
                   dx, dy, dw, dh);
    }
}

void Canvas2dContext::drawCanvas(HTMLCanvasElement* canvas, float sx, float sy, float sw, float sh, float dx,
                                 float dy, float dw, float dh) {
    // The same finiteness, at-least-one-pixel and culling checks as queueImage, made before the
    // source canvas is asked for a snapshot.
    if (!canvas || !finiteNumbers(sx, sy, sw, sh, dx, dy, dw, dh) || truncatesToZero(sw) || truncatesToZero(sh) || truncatesToZero(dw) || truncatesToZero(dh) ||
        culled(dx, dy, dw, dh)) {
        return;
    }
    CanvasContext* source = canvas->renderingContext();
    if (!source) {
        // A canvas without a context is transparent throughout: the operations that clear outside
        // their source clear all of this one (inside the clip); every other one leaves it as it is.
        if (operationClearsOutside()) {
            ensureFrame();
            if (m_renderer) {
                // The clear runs untransformed over the whole surface, and save and restore keep
                // the script's matrix.
                m_renderer->save();
                m_renderer->resetTransform();
                m_renderer->clearRect(0, 0, static_cast<float>(m_surface.width()),
                                      static_cast<float>(m_surface.height()));
                m_renderer->restore();
            }
        }
        return;
    }
    // The snapshot copies the source's picture now; drawing goes on in this context.
    auto snapshot = ObjectRef<CoreObject>::adopt(source->createTexture());
    // This canvas's GL is made current again after the source has made its texture.
    makeCurrent();
    auto* texture = dynamic_cast<WebGLTexture*>(snapshot.get());
    if (!texture) {
        return;
    }
    queueImage(nullptr, texture, sx, sy, sw, sh, static_cast<float>(canvas->width()),
               static_cast<float>(canvas->height()), dx, dy, dw, dh);
}

void Canvas2dContext::putImageData(const uint8_t* bytes, size_t byteLength, int32_t width, int32_t height,
                                   int32_t dirtyX, int32_t dirtyY, int32_t destX, int32_t destY,
                                   int32_t dirtyWidth, int32_t dirtyHeight) {
    if (!bytes || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > byteLength) {
        return;
    }
    // The dirty rectangle, normalised and kept within the image, as a browser does.
    int64_t x0 = dirtyX, y0 = dirtyY;
    // The ends are summed in 64 bits; then a negative size is swapped, so dirtyX = 10 with
    // dirtyWidth = -5 covers 5 to 10.
    int64_t x1 = static_cast<int64_t>(dirtyX) + dirtyWidth, y1 = static_cast<int64_t>(dirtyY) + dirtyHeight;
    if (x1 < x0) {
        std::swap(x0, x1);
    }
    if (y1 < y0) {
        std::swap(y0, y1);
    }
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, width);
    y1 = std::min<int64_t>(y1, height);
    // Nothing remains of the dirty part once it has been clipped to the image.
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const float left = static_cast<float>(destX + x0);
    const float top = static_cast<float>(destY + y0);
    const float right = static_cast<float>(destX + x1);
    const float bottom = static_cast<float>(destY + y1);
    // The destination is in canvas pixels, ignoring the matrix, and a part wholly off the surface
    // is dropped.
    if (!(right > 0 && bottom > 0 && left < static_cast<float>(m_surface.width()) &&
          top < static_cast<float>(m_surface.height()))) {
        return;
    }
    ensureFrame();
    if (!m_renderer) {
        return;
    }
    makeCurrent();
    std::vector<uint8_t> premultiplied(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Script pixels are straight alpha and the surface holds premultiplied pixels, so the whole
    // image is converted.
    premultiplyAlpha(premultiplied.data(), bytes, width, height, 1);
    // Nearest sampling keeps the written pixels exact, with no blending between neighbours.
    const GLuint texture = makePixelTexture(width, height, premultiplied.data(), GL_NEAREST);
    // The unbind keeps the new texture from being left bound for later GL calls.
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Only the dirty part is sampled: a width of 4 with x0 = 1 and x1 = 3 gives u from 0.25 to
    // 0.75.
    const float u0 = static_cast<float>(x0) / w, u1 = static_cast<float>(x1) / w;
    const float v0 = static_cast<float>(y0) / h, v1 = static_cast<float>(y1) / h;
    const Vertex corners[4] = {
        {left, bottom, u0, v1}, {left, top, u0, v0}, {right, bottom, u1, v1}, {right, top, u1, v0}};
    // The pixels replace what is there, untransformed and at full alpha.
    m_renderer->save();
    m_renderer->resetTransform();
    m_renderer->globalAlpha(1);
    m_renderer->globalCompositeOperation(CompositeState::kReplaceWhereDrawn);
    m_renderer->image(ImageDrawCommand::ofOwnTexture(texture, corners));
    m_renderer->restore();
}

// ---- text ---------------------------------------------------------------------------------------

void Canvas2dContext::queueText(const std::string& text, float x, float y, bool stroke) {
    // A font size of none, or empty text, queues nothing and opens no frame.
    if (std::fabs(m_state.fontSize) <= kNoSize || text.empty()) {
        return;
    }
    ensureFrame();
    if (!m_renderer) {
        return;
    }
    // Under a gradient the text is drawn as white coverage that the gradient then paints.
    const bool gradient = (stroke ? m_state.stroke : m_state.fill).gradientKind >= 0;
    const uint32_t colour = gradient ? 0xFFFFFFFFu : stroke ? m_state.stroke.colour : m_state.fill.colour;
    CanvasFont& canvasFont = font();
    const int32_t baseline = m_state.textBaseline | m_textBaselineFlags;
    std::unique_ptr<QueuedDrawCommand> command;
    // Fill text tries a glyph command first and falls back to a fill-text command when none is
    // made. Stroke text always takes the stroke-text command.
    if (!stroke) {
        command = canvasFont.makeGlyphCommand(text, m_state.bold, m_state.italic, baseline, m_state.textAlign,
                                              drawMatrix(), x, y, m_state.fontSize);
    }
    if (!command) {
        command = stroke ? canvasFont.makeStrokeTextCommand(text, colour, m_state.bold, m_state.italic,
                                                            baseline, m_state.textAlign, drawMatrix(), x, y,
                                                            m_state.fontSize, m_renderer->strokeWidth())
                         : canvasFont.makeFillTextCommand(text, colour, m_state.bold, m_state.italic,
                                                          baseline, m_state.textAlign, drawMatrix(), x, y,
                                                          m_state.fontSize, m_renderer->strokeWidth());
    }
    if (gradient) {
        // Under a gradient the white coverage is passed on to be painted by the current fill or
        // stroke paint.
        m_renderer->paintedText(std::move(command), stroke);
    } else {
        m_renderer->text(std::move(command), VectorColor::fromPacked(colour));
    }
}

void Canvas2dContext::drawText(const std::string& text, float x, float y, float maxWidth, bool stroke) {
    // A NaN or negative maxWidth draws nothing, while an infinite one means no limit.
    if (!finiteNumbers(x, y) || std::isnan(maxWidth) || maxWidth < 0) {
        return;
    }
    // For an infinite maxWidth the width is set to 0 without measuring, so 0 > infinity is false
    // and the text is queued as is.
    const float width = std::isinf(maxWidth) ? 0 : measureText(text);
    if (!(width > maxWidth)) {
        queueText(text, x, y, stroke);
        return;
    }
    // Measured here rather than by the script, whose measuring would run every batched call
    // before it.
    save();
    translate(x, y);
    scale(static_cast<float>(static_cast<double>(maxWidth) / static_cast<double>(width)), 1);
    queueText(text, 0, 0, stroke);
    restore();
}

void Canvas2dContext::fillText(const std::string& text, float x, float y, float maxWidth) {
    // maxWidth defaults to infinity, so a call without one is never squeezed.
    drawText(text, x, y, maxWidth, false);
}

void Canvas2dContext::strokeText(const std::string& text, float x, float y, float maxWidth) {
    drawText(text, x, y, maxWidth, true);
}

}  // namespace tavix
