// Canvas2dContext: questions about the current path, and putting it aside while a Path2D is used.
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/vector/PathHitTest.h"

namespace tavix {

// Asks the shared hit test about the renderer's recorded path commands under the current
// transform. With no renderer, the && gives false without reading anything.
bool Canvas2dContext::isPointInPath(double x, double y, bool evenOdd) {
    return m_renderer && pathContainsPoint(m_renderer->commands(), m_state.matrix, x, y, evenOdd);
}

bool Canvas2dContext::isPointInStroke(double x, double y) {
    if (!m_renderer) {
        return false;
    }
    // The stroke shape is built from the live state at each call. Changing the line width, cap,
    // join or miter limit after building a path therefore changes the answer for the same path.
    HitStroke stroke;
    stroke.width = m_state.lineWidth;
    stroke.cap = static_cast<LineCap>(m_state.lineCap);
    stroke.join = static_cast<LineJoin>(m_state.lineJoin);
    stroke.miterLimit = m_state.miterLimit;
    return strokeContainsPoint(m_renderer->commands(), m_state.matrix, x, y, stroke);
}

void Canvas2dContext::setPathAside() {
    if (!m_renderer) {
        return;
    }
    // Keeps the renderer's path together with the pending move position and flag, so bringPathBack
    // can restore both. Clearing the flag means whatever runs next starts without the saved
    // pending move.
    m_asidePath = AsidePath{m_renderer->savedPath(), m_pendingX, m_pendingY, m_pendingMove};
    m_pendingMove = false;
}

void Canvas2dContext::bringPathBack() {
    if (!m_renderer || !m_asidePath) {
        return;
    }
    ensureFrame();
    m_renderer->restorePath(std::move(m_asidePath->path));
    m_pendingX = m_asidePath->pendingX;
    m_pendingY = m_asidePath->pendingY;
    m_pendingMove = m_asidePath->pendingMove;
    // Emptying the record makes a second bringPathBack without a new setPathAside return early.
    m_asidePath.reset();
}

}  // namespace tavix
