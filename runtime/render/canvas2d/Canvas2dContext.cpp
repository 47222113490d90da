/*
 * Backs a 2D canvas context with a surface on the one shared 2D GL context and a vector renderer
 * that queues drawing. The context's own state (matrix, styles, clips, font) is the lasting copy,
 * and the renderer holds a copy only while a frame is open. ensureFrame opens a frame on the first
 * drawing or style call, and beginFrame pushes the whole state into the renderer. endFrame,
 * reached through flush, resize and the destructor path, turns the queue into GL drawing on the
 * surface. save and restore tag each saved state with the frame number so that restore knows
 * whether the renderer's own stack still matches.
 */
#include "runtime/render/canvas2d/Canvas2dContext.h"

#include <cmath>

#include "runtime/core/NativeContext.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/Shared2dContext.h"
#include "runtime/render/image/RenderHost.h"
#include "runtime/render/vector/VectorGLBackend.h"
#include "runtime/render/webgl/GLBatch.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

// Null when no render host is current; the surface is then built without a shared context.
Shared2dContext* sharedContext() {
    RenderHost* host = RenderHost::current();
    return host ? host->shared2dContext() : nullptr;
}

// Font sizes whose magnitude is at or below this are treated as no size, so measuring returns an
// empty answer.
constexpr float kCanvas2dContextNoSize = 1.1920929e-7f;

}  // namespace

Canvas2dContext::Canvas2dContext(HTMLCanvasElement* canvas)
    : CanvasContext(canvas, Kind2D), m_surface(sharedContext()) {
    if (canvas) {
        // Without a canvas the surface keeps the size it was built with.
        m_surface.resize(canvas->width(), canvas->height());
    }
    GLContext* gl = m_surface.glContext();
    if (!gl) {
        // No GL context means no renderer, so ready() stays false and every drawing call does
        // nothing.
        return;
    }
    makeCurrent();
    // Checking GL errors after each step costs a call per step; only debug mode wants the log lines.
    const NativeContext* context = nativeContext();
    const int debug = context && context->debugMode() ? VectorGLBackend::Debug : 0;
    m_surface.setChecksFramebuffer(debug != 0);
    // Every canvas draws on the one shared 2D context: its programs are built once for all.
    m_renderer = createRenderer(VectorGLBackend::Antialias | VectorGLBackend::StencilStrokes | debug, false,
                                gl->getDefaultFramebuffer(), gl->getStencilRenderbuffer(),
                                VectorShaderSet::sharedOn(gl->id(), true));
}

// Order matters: the batch record goes first, then this canvas's GL is made current so the
// renderer's teardown runs against its own context.
Canvas2dContext::~Canvas2dContext() {
    // The screen must not keep showing a context that is gone.
    if (auto* host = dynamic_cast<RenderHost*>(nativeContext());
        host && host->mainGLContext() && host->mainGLContext()->target() == this) {
        host->mainGLContext()->setTarget(nullptr);
    }
    m_batchRecord.reset();
    if (m_surface.glContext()) {
        makeCurrent();
    }
    m_renderer.reset();
    m_snapshot.reset();
}

void Canvas2dContext::makeCurrent() {
    if (GLContext* gl = m_surface.glContext()) {
        gl->makeCurrent();
        // The shared context also records which surface is current, so later shared work targets
        // this canvas.
        m_surface.shared()->setCurrentSurface(&m_surface);
    }
}

void Canvas2dContext::resize(int width, int height) {
    m_surface.resize(width, height);
    if (m_frameBegun) {
        makeCurrent();
        // Queued drawing is ended once the surface is resized, so the next drawing call opens a
        // frame at the new width and height.
        endFrame(false);
    }
}

void Canvas2dContext::reset() {
    if (m_frameBegun && m_renderer) {
        // Drops everything queued in the open frame without drawing it.
        m_renderer->cancelFrame();
    }
    // A reset context starts with an empty path, also when no frame was begun.
    if (m_renderer) {
        m_renderer->beginPath();
    }
    m_frameBegun = false;
    m_pendingMove = false;
    m_state = Canvas2dDrawState();
    m_saved.clear();
    if (m_font) {
        m_font->setFontPath(m_state.fontPath);
    }
    m_snapshotValid = false;
    if (m_surface.glContext()) {
        makeCurrent();
        m_surface.bind();
        // The colour mask is opened first, because a mask left partly closed by other drawing
        // would leave channels uncleared.
        GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLState::clearColor(0, 0, 0, 0);
        GLState::clear(GL_COLOR_BUFFER_BIT);
    }
}

// Only the surface changes here, and the height is kept; unlike resize, an open frame is not
// ended.
void Canvas2dContext::setCanvasWidth(int32_t width) {
    m_surface.resize(width, m_surface.height());
}

void Canvas2dContext::setCanvasHeight(int32_t height) {
    m_surface.resize(m_surface.width(), height);
}

void Canvas2dContext::flush() {
    // Nothing is queued and the surface already exists, so there is nothing to draw or allocate.
    if (!m_frameBegun && !m_surface.needsAllocation()) {
        return;
    }
    makeCurrent();
    endFrame(false);
}

void Canvas2dContext::setBatchRecord(std::unique_ptr<BatchContextRecord> record) {
    m_batchRecord = std::move(record);
}

// ---- frames -------------------------------------------------------------------------------------

void Canvas2dContext::applyStyle(const Canvas2dStyle& style, bool fill) {
    // A gradient falls back to the packed colour when the renderer cannot make its paint.
    if (style.gradientKind >= 0) {
        if (auto paint =
                m_renderer->gradientPaint(style.gradientKind, style.gradient.data(), style.gradient.size())) {
            fill ? m_renderer->fillPaint(*paint) : m_renderer->strokePaint(*paint);
            return;
        }
    }
    const VectorColor colour = VectorColor::fromPacked(style.colour);
    fill ? m_renderer->fillColor(colour) : m_renderer->strokeColor(colour);
}

void Canvas2dContext::applyLineStyle() {
    m_renderer->strokeWidth(m_state.lineWidth);
    // Cap codes are 1 round and 2 square; any other code is butt. Joins are 1 round and 3 bevel;
    // any other code (4 by default) is miter.
    m_renderer->lineCap(m_state.lineCap == 1   ? LineCap::Round
                        : m_state.lineCap == 2 ? LineCap::Square
                                               : LineCap::Butt);
    m_renderer->lineJoin(m_state.lineJoin == 1   ? LineJoin::Round
                         : m_state.lineJoin == 3 ? LineJoin::Bevel
                                                 : LineJoin::Miter);
    m_renderer->miterLimit(m_state.miterLimit);
}

// The renderer's top state from the context's: what a frame begin and an out-of-step restore need.
void Canvas2dContext::applyState() {
    if (m_state.fill.gradientKind >= 0 || m_state.stroke.gradientKind >= 0) {
        // Gradient textures are made now, in this canvas's GL context.
        makeCurrent();
    }
    m_renderer->setTransform(drawMatrix());
    m_renderer->globalAlpha(m_state.globalAlpha);
    // State codes start at 1 and the renderer's operations start at 0, so source-over (1) becomes
    // 0.
    m_renderer->globalCompositeOperation(m_state.composite - 1);
    applyStyle(m_state.fill, true);
    applyStyle(m_state.stroke, false);
    applyLineStyle();
}

void Canvas2dContext::applyClips() {
    for (const auto& clip : m_state.clips) {
        m_renderer->clip(*clip);
    }
}

void Canvas2dContext::beginFrame() {
    if (!m_renderer) {
        return;
    }
    // The surface is drawn at a pixel ratio of 1, in canvas pixels.
    m_renderer->beginFrame(static_cast<float>(m_surface.width()), static_cast<float>(m_surface.height()), 1);
    // The renderer starts every frame from its defaults; the canvas's state carries on.
    applyState();
    applyClips();
    // A move left over from an earlier frame must not leak into this frame's path.
    m_pendingX = 0;
    m_pendingY = 0;
    m_pendingMove = false;
    m_frameBegun = true;
    // The frame count starts at 0 and is raised before any save can record it, so real frames are
    // numbered from 1 and save's 0 never matches one.
    ++m_frameNumber;
    m_snapshotValid = false;
}

void Canvas2dContext::endFrame(bool force) {
    // force makes the surface bind (and allocate) even when nothing was queued.
    if (!m_frameBegun && !m_surface.needsAllocation() && !force) {
        return;
    }
    m_surface.bind();
    if (m_frameBegun && m_renderer) {
        GLState::enable(GL_BLEND);
        // Premultiplied source-over, matching the premultiplied pixels the renderer writes.
        GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GLState::disable(GL_STENCIL_TEST);
        m_renderer->endFrame(false);
    }
    m_frameBegun = false;
}

void Canvas2dContext::drawEarly() {
    if (!m_renderer->backend().canDrawEarly()) {
        return;
    }
    makeCurrent();
    m_surface.bind();
    GLState::enable(GL_BLEND);
    GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLState::disable(GL_STENCIL_TEST);
    // The queue so far is drawn and the frame stays open; GLState::flush then lets the GL start on
    // it while the script runs on.
    m_renderer->drawSoFar(false);
    GLState::flush();
}

// ---- state --------------------------------------------------------------------------------------

// The renderer takes the whole matrix after each change rather than the change itself, so that its
// float copy never drifts from the context's.
void Canvas2dContext::sendMatrix() {
    if (m_frameBegun) {
        sendPendingMove();
        m_renderer->setTransform(drawMatrix());
    }
}

void Canvas2dContext::scale(float x, float y) {
    // A call with a NaN or infinite argument leaves the matrix untouched, as browsers do.
    if (!finiteNumbers(x, y)) {
        return;
    }
    PreciseTransform2D& m = m_state.matrix;
    // Scaling multiplies the x column by x and the y column by y. From identity, scale(2, 3) gives
    // a = 2, d = 3.
    m.a *= x;
    m.b *= x;
    m.c *= y;
    m.d *= y;
    sendMatrix();
}

void Canvas2dContext::rotate(double angle) {
    if (!finiteNumbers(angle)) {
        return;
    }
    PreciseTransform2D& m = m_state.matrix;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    // The rotation is applied after the current matrix. From identity, rotate(pi/2) gives (a, b,
    // c, d) = (0, 1, -1, 0).
    const double a = m.a * cs + m.c * sn;
    const double b = m.b * cs + m.d * sn;
    m.c = m.c * cs - m.a * sn;
    m.d = m.d * cs - m.b * sn;
    m.a = a;
    m.b = b;
    sendMatrix();
}

void Canvas2dContext::translate(float x, float y) {
    if (!finiteNumbers(x, y)) {
        return;
    }
    PreciseTransform2D& m = m_state.matrix;
    // The offset is moved through the current matrix: after scale(2, 1), translate(5, 0) adds 10
    // to e.
    m.e += m.a * x + m.c * y;
    m.f += m.b * x + m.d * y;
    sendMatrix();
}

void Canvas2dContext::transform(float a, float b, float c, float d, float e, float f) {
    if (!finiteNumbers(a, b, c, d, e, f)) {
        return;
    }
    m_state.matrix = PreciseTransform2D{a, b, c, d, e, f}.then(m_state.matrix);
    sendMatrix();
}

void Canvas2dContext::setTransform(float a, float b, float c, float d, float e, float f) {
    if (!finiteNumbers(a, b, c, d, e, f)) {
        return;
    }
    m_state.matrix = PreciseTransform2D{a, b, c, d, e, f};
    sendMatrix();
}

void Canvas2dContext::save() {
    // A runaway script may save without restoring; the stack stops growing where a browser's
    // would long have failed.
    constexpr size_t kMostSaves = 1 << 16;
    // At 65536 saved states further saves are dropped; a later restore then pops an older state.
    if (m_saved.size() >= kMostSaves) {
        return;
    }
    uint64_t rendererFrame = 0;
    // The renderer saves too only inside a frame and below its own state cap. Otherwise
    // rendererFrame stays 0 and restore rebuilds the renderer's state instead.
    if (m_frameBegun && m_renderer->stateCount() < VectorContext::kMostStates) {
        m_renderer->save();
        rendererFrame = m_frameNumber;
    }
    m_saved.push_back({m_state, rendererFrame});
}

void Canvas2dContext::restore() {
    if (m_saved.empty()) {
        return;
    }
    // The old path is kept so the font is reloaded only when the restored path differs.
    const std::string fontPath = m_state.fontPath;
    const uint64_t rendererFrame = m_saved.back().rendererFrame;
    m_state = std::move(m_saved.back().state);
    m_saved.pop_back();
    if (m_state.fontPath != fontPath && m_font) {
        m_font->setFontPath(m_state.fontPath);
    }
    if (!m_frameBegun) {
        return;
    }
    // A waiting move is sent first, so its point is placed by the matrix it was made under.
    sendPendingMove();
    if (rendererFrame == m_frameNumber) {
        // The renderer kept the same state on its own stack (and ends clips made since).
        m_renderer->restore();
    } else {
        // Saved before this frame: the renderer is at its first state, and every clip it holds
        // came after the save.
        m_renderer->resetClip();
        applyState();
        applyClips();
    }
}

void Canvas2dContext::setGlobalAlpha(float alpha) {
    m_state.globalAlpha = alpha;
    if (m_frameBegun) {
        m_renderer->globalAlpha(alpha);
    }
}

void Canvas2dContext::setCompositeOperation(int32_t code) {
    // Codes of known operations only; anything else is ignored, as the script layer ignores
    // unknown names.
    if (code < 1 || code > CompositeState::kFirstBlendMode + CompositeState::kBlendModes) {
        return;
    }
    m_state.composite = code;
    if (m_frameBegun) {
        m_renderer->globalCompositeOperation(code - 1);
    }
}

void Canvas2dContext::setFillColor(uint32_t rgba) {
    m_state.fill = Canvas2dStyle{rgba, -1, {}};
    // Opens a frame if none is open, so the renderer holds the colour for the next draw.
    ensureFrame();
    if (m_renderer) {
        m_renderer->fillColor(VectorColor::fromPacked(rgba));
    }
}

void Canvas2dContext::setStrokeColor(uint32_t rgba) {
    m_state.stroke = Canvas2dStyle{rgba, -1, {}};
    ensureFrame();
    if (m_renderer) {
        m_renderer->strokeColor(VectorColor::fromPacked(rgba));
    }
}

void Canvas2dContext::setFillGradient(int32_t kind, const uint8_t* bytes, size_t byteLength) {
    if (!bytes) {
        return;
    }
    // Any non-zero kind is stored as 1. The bytes are copied so the paint can be made again in
    // later frames.
    m_state.fill.gradientKind = kind == 0 ? 0 : 1;
    m_state.fill.gradient.assign(bytes, bytes + byteLength);
    // The gradient's texture is made in this canvas's GL context, so that context must be current.
    makeCurrent();
    ensureFrame();
    if (m_renderer) {
        applyStyle(m_state.fill, true);
    }
}

void Canvas2dContext::setStrokeGradient(int32_t kind, const uint8_t* bytes, size_t byteLength) {
    if (!bytes) {
        return;
    }
    m_state.stroke.gradientKind = kind == 0 ? 0 : 1;
    m_state.stroke.gradient.assign(bytes, bytes + byteLength);
    makeCurrent();
    ensureFrame();
    if (m_renderer) {
        applyStyle(m_state.stroke, false);
    }
}

void Canvas2dContext::setLineWidth(float width) {
    m_state.lineWidth = width;
    ensureFrame();
    if (m_renderer) {
        m_renderer->strokeWidth(width);
    }
}

void Canvas2dContext::setLineCap(int32_t code) {
    // Codes other than 1 and 2 are stored as 0 (butt).
    m_state.lineCap = code == 1 || code == 2 ? code : 0;
    ensureFrame();
    if (m_renderer) {
        applyLineStyle();
    }
}

void Canvas2dContext::setLineJoin(int32_t code) {
    m_state.lineJoin = code == 1 || code == 3 ? code : 4;
    ensureFrame();
    if (m_renderer) {
        applyLineStyle();
    }
}

void Canvas2dContext::setMiterLimit(float limit) {
    // The check !(limit > 0) also turns away NaN; zero, negative and infinite limits leave the old
    // limit in place.
    if (!(limit > 0) || !std::isfinite(limit)) {
        return;
    }
    m_state.miterLimit = limit;
    ensureFrame();
    if (m_renderer) {
        applyLineStyle();
    }
}

// Only stored here; the text calls read these values when they measure or queue text.
void Canvas2dContext::setFontInfo(bool bold, bool italic, float size) {
    m_state.bold = bold;
    m_state.italic = italic;
    m_state.fontSize = size;
}

CanvasFont& Canvas2dContext::font() {
    // The font is made on first use and given the path the state holds at that moment.
    if (!m_font) {
        m_font = std::make_unique<CanvasFont>();
        m_font->setFontPath(m_state.fontPath);
    }
    return *m_font;
}

void Canvas2dContext::setFontPath(const std::string& path) {
    m_state.fontPath = path;
    font().setFontPath(path);
}

void Canvas2dContext::setTextBaseline(const std::string& name) {
    static const char* const kNames[] = {"alphabetic", "top", "hanging", "middle", "ideographic", "bottom"};
    for (int32_t i = 0; i < 6; ++i) {
        if (name == kNames[i]) {
            // The index in kNames is the stored baseline code, so "alphabetic" is 0 and "bottom"
            // is 5.
            m_state.textBaseline = i;
            return;
        }
    }
    // A name that is not in the list stores TextBaselineMiddle.
    m_state.textBaseline = TextBaselineMiddle;
}

void Canvas2dContext::setTextAlign(const std::string& name) {
    // "start" and "end" are left and right for left-to-right text, as in a browser.
    if (name == "center") {
        m_state.textAlign = TextAlignCenter;
    } else if (name == "right" || name == "end") {
        m_state.textAlign = TextAlignRight;
    } else {
        m_state.textAlign = TextAlignLeft;
    }
}

float Canvas2dContext::measureText(const std::string& text) {
    // With no font size, or with empty text, the width is 0 and the font is never made.
    if (std::fabs(m_state.fontSize) <= kCanvas2dContextNoSize || text.empty()) {
        return 0;
    }
    return font().measureText(text, m_state.bold, m_state.italic, m_state.fontSize);
}

TextMeasure Canvas2dContext::measureTextBox(const std::string& text) {
    if (std::fabs(m_state.fontSize) <= kCanvas2dContextNoSize) {
        // Only a missing font size gives an empty measure here; empty text still goes to the font.
        return {};
    }
    return font().measureTextBox(text, m_state.bold, m_state.italic, m_state.fontSize, m_state.textAlign,
                                 m_state.textBaseline | m_textBaselineFlags);
}

int32_t Canvas2dContext::fitText(const std::string& text, float maxWidth) {
    if (std::fabs(m_state.fontSize) <= kCanvas2dContextNoSize || text.empty()) {
        // -1 is the answer for no font size or empty text.
        return -1;
    }
    return font().fitText(text, m_state.bold, m_state.italic, maxWidth, m_state.fontSize);
}

}  // namespace tavix
