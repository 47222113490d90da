// VectorGLBackend: the shapes and glyphs it draws on the CPU when the GL renders in software.
#include <GLES2/gl2.h>

#include "oskit/gl/Renderer.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/VectorGLBackend.h"

namespace tavix {

// Decided from the GL_RENDERER string alone, so a GL context must be current when this is called.
bool VectorGLBackend::rendersInSoftware() {
    return oskit::gl::isSoftwareRenderer(reinterpret_cast<const char*>(GLState::getString(GL_RENDERER)));
}

void VectorGLBackend::setSoftwareRaster(bool on) {
    // Turning the raster off first queues what was rasterised so far as an image call, so those
    // pixels keep their place in the draw order ahead of the GL draws that follow; turning it on
    // queues nothing.
    if (!on) {
        queueSoftwareLayer();
    }
    m_softwareRaster = on;
}

// Plain colours drawn with source-over, anti-aliased, outside any clip or scissor (also between
// the clips of a frame).
bool VectorGLBackend::drawsInSoftware(const VectorPaint& paint, const CompositeState& composite,
                                      const ScissorState& scissor, float fringe) const {
    // The pixel count is multiplied in 64 bits so that a large width times a large height cannot
    // overflow before the kLargestView check; a zero-sized layer never qualifies.
    return m_softwareRaster && m_openClips == 0 && (m_flags & Antialias) && fringe == 1.0f && paint.image == 0 &&
           paint.inner == paint.outer && composite == CompositeState::forOperation(0) && scissor.extent[0] < 0 &&
           m_software.width() > 0 && m_software.height() > 0 &&
           static_cast<int64_t>(m_software.width()) * m_software.height() <= SoftwareLayer::kLargestView;
}

bool VectorGLBackend::fillDirect(const VectorPaint& paint, const CompositeState& composite,
                                 const ScissorState& scissor, float fringe, const PathCache& cache) {
    // A false result, whether the draw does not qualify or fillPaths declines, leaves the caller
    // to draw on the GL path; only inner is passed because the check requires it to equal outer.
    return drawsInSoftware(paint, composite, scissor, fringe) && m_software.fillPaths(paint.inner, cache);
}

bool VectorGLBackend::strokeDirect(const VectorPaint& paint, const CompositeState& composite,
                                   const ScissorState& scissor, float fringe, const LineStyle& line,
                                   const PathCache& cache) {
    // Same rule as fillDirect: the line's width, cap, join and miter limit go to the CPU stroker,
    // and a false result sends the draw to GL.
    return drawsInSoftware(paint, composite, scissor, fringe) &&
           m_software.strokePaths(paint.inner, cache, line.width, line.cap, line.join, line.miterLimit);
}

void VectorGLBackend::queueSoftwareLayer() {
    // take hands over the layer's contents as one command; when it yields nothing, no call is
    // queued.
    std::unique_ptr<QueuedDrawCommand> layer = m_software.take();
    if (layer) {
        // Queued with source-over, an opaque white paint and no scissor.
        queueCommand(CallImage, std::move(layer), CompositeState::forOperation(0), VectorPaint::colour({1, 1, 1, 1}),
                     ScissorState());
    }
}

}  // namespace tavix
