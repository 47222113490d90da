// VectorGLBackend: draws whose composite acts beyond their own shape, through the shape layer.
#include <algorithm>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/VectorGLBackend.h"

namespace tavix {

namespace {

constexpr std::array<GLenum, 4> kSourceOver{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr std::array<GLenum, 4> kCopy{GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
// Blended draws taken together at most; their boxes are checked against each other.
constexpr size_t kMostBlendRun = 64;

bool boxesMeet(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

}  // namespace

bool VectorGLBackend::blendBox(const std::array<float, 4>& reach, std::array<int, 4>& box) const {
    // A pixel more each way, for the edges' coverage.
    return pixelBox({reach[0] - 1, reach[1] - 1, reach[2] + 1, reach[3] + 1}, std::max(1, static_cast<int>(m_view[0])),
                    std::max(1, static_cast<int>(m_view[1])), box);
}

// Draws of one blend mode whose boxes are known before they are drawn and do not meet read no
// pixel another of them writes: they go into the shape layer together and are blended box by box,
// so that the software GL switches framebuffers once for all of them, not twice for each.
size_t VectorGLBackend::blendRun(size_t first) {
    const Call& head = m_calls[first];
    m_runBoxes.clear();
    if (head.key.composite.blendMode == 0 || head.blend == kCopy) {
        return 1;
    }
    size_t next = first;
    for (; next < m_calls.size() && next - first < kMostBlendRun; ++next) {
        const Call& call = m_calls[next];
        if (!call.wholeCanvas || call.key.composite.blendMode != head.key.composite.blendMode) {
            break;
        }
        std::array<float, 4> reach = kNoReach;
        if (call.type == CallText || call.type == CallImage) {
            const std::unique_ptr<QueuedDrawCommand>& command = m_commands[static_cast<size_t>(call.image)];
            if (!command || !command->reach(reach)) {
                break;
            }
        } else {
            reach = callReach(call, reach);
        }
        std::array<int, 4> box{};
        if (blendBox(reach, box) &&
            std::any_of(m_runBoxes.begin(), m_runBoxes.end(), [&](const auto& other) { return boxesMeet(box, other); })) {
            break;
        }
        m_runBoxes.push_back(box);  // empty when the draw reaches no pixel
    }
    return std::max<size_t>(1, next - first);
}

// A composite that clears where the draw puts nothing acts on the whole canvas, as if the draw's
// source were a picture of the whole view, transparent around the shape. The draw goes over a
// transparent shape layer, which is then composited over every pixel of the canvas (or of the
// clip layer, whose resolve keeps it to the clip). "copy" needs no layer: the canvas is cleared
// and the draw put over it. A blend mode goes through the layer too, mixed by a shader, but only
// where the draw reached.
void VectorGLBackend::drawWholeCanvas(size_t first, size_t count) {
    const Call& head = m_calls[first];
    GLState::clearColor(0, 0, 0, 0);
    if (head.blend == kCopy) {
        GLState::clear(GL_COLOR_BUFFER_BIT);
        setBlend(kSourceOver);
        drawCall(head);
        return;
    }
    const GLuint canvas = m_clipLayer.active ? m_clipLayer.framebuffer : m_targetFramebuffer;
    const GLuint framebufferBefore = m_shapeLayer.framebuffer;
    const int widthBefore = m_shapeLayer.width, heightBefore = m_shapeLayer.height;
    ensureLayer(m_shapeLayer);
    m_boundTexture = 0;  // making the layer binds textures
    if (m_shapeLayer.framebuffer != framebufferBefore || m_shapeLayer.width != widthBefore ||
        m_shapeLayer.height != heightBefore) {
        m_shapeDirty = {0, 0, m_shapeLayer.width, m_shapeLayer.height};
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_shapeLayer.framebuffer);
    if (m_shapeDirty[2] > 0 && m_shapeDirty[3] > 0) {
        GLState::enable(GL_SCISSOR_TEST);
        GLState::scissor(m_shapeDirty[0], m_shapeDirty[1], m_shapeDirty[2], m_shapeDirty[3]);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        GLState::disable(GL_SCISSOR_TEST);
    }
    const bool blended = head.key.composite.blendMode != 0;
    setBlend(kSourceOver);
    m_quadReach = kNoReach;
    m_trackQuads = blended && count == 1;
    for (size_t k = 0; k < count; ++k) {
        drawCall(m_calls[first + k]);
    }
    m_trackQuads = false;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, canvas);
    GLState::disable(GL_CULL_FACE);
    if (blended) {
        if (count == 1) {
            // What the draw reached, its commands' quads included, as it was drawn.
            std::array<int, 4> box{};
            m_runBoxes.assign(1, blendBox(callReach(head, m_quadReach), box) ? box : std::array<int, 4>{});
        }
        blendShapeLayer(canvas, head.key.composite.blendMode);
    } else {
        drawViewQuad(m_shapeLayer.texture, head.blend);
        m_shapeDirty = {0, 0, m_shapeLayer.width, m_shapeLayer.height};
    }
    GLState::enable(GL_CULL_FACE);
}

std::array<float, 4> VectorGLBackend::callReach(const Call& call, std::array<float, 4> reach) const {
    // Rectangles keep each corner's half size in the vertex after it.
    const int rectangleStep = call.type == CallRect ? 2 : 1;
    const auto addRange = [&](int offset, int count, int step) {
        for (int k = 0; k < count; k += step) {
            const Vertex& v = m_vertices[static_cast<size_t>(offset + k)];
            reach[0] = std::min(reach[0], v.x);
            reach[1] = std::min(reach[1], v.y);
            reach[2] = std::max(reach[2], v.x);
            reach[3] = std::max(reach[3], v.y);
        }
    };
    for (int index : call.paths) {
        const PathRecord& path = m_paths[static_cast<size_t>(index)];
        addRange(path.fillOffset, path.fillCount, rectangleStep);
        addRange(path.strokeOffset, path.strokeCount, 1);
        // Corner patches keep their edges' directions in the vertex after each corner.
        addRange(path.cornerOffset, path.cornerCount, 2);
    }
    for (const auto& cover : call.covers) {
        reach = {std::min(reach[0], cover[0]), std::min(reach[1], cover[1]), std::max(reach[2], cover[2]),
                 std::max(reach[3], cover[3])};
    }
    return reach;
}

void VectorGLBackend::blendShapeLayer(GLuint canvas, int mode) {
    // The shape layer holds the run's draws, inside their boxes.
    int left = m_shapeLayer.width, top = m_shapeLayer.height, right = 0, bottom = 0;
    for (const auto& box : m_runBoxes) {
        if (box[2] > 0 && box[3] > 0) {
            left = std::min(left, box[0]);
            top = std::min(top, box[1]);
            right = std::max(right, box[0] + box[2]);
            bottom = std::max(bottom, box[1] + box[3]);
        }
    }
    m_shapeDirty = left < right && top < bottom ? std::array<int, 4>{left, top, right - left, bottom - top}
                                                : std::array<int, 4>{};
    VectorShader* program = m_shaders->blender(mode);
    if (program) {
        ensureLayer(m_canvasCopy);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, canvas);
        // The shader gives every pixel's result (where the layer is clear, the canvas as it was).
        setBlend({GL_ONE, GL_ZERO, GL_ONE, GL_ZERO});
        m_program = program;
        GLState::useProgram(program->program());
        GLState::uniform1i(program->texture(), 0);
        GLState::uniform1i(program->paintTexture(), 1);
        GLState::uniform2fv(program->viewSize(), 1, m_view);
        GLState::uniform1i(program->flipY(), m_flip ? 1 : 0);
        FragmentRecord record;
        record.extent[0] = static_cast<float>(m_canvasCopy.width);
        record.extent[1] = static_cast<float>(m_canvasCopy.height);
        GLState::uniform4fv(program->fragment(), FragmentRecord::kVectors, record.data());
    }
    // Every box is copied before any is drawn: a copy after a draw would make the software GL
    // finish that draw first (the boxes do not meet, so no copy needs another's result).
    if (program) {
        bindTextureCached(m_canvasCopy.texture);
        for (const auto& box : m_runBoxes) {
            if (box[2] > 0 && box[3] > 0) {
                GLState::copyTexSubImage2D(GL_TEXTURE_2D, 0, box[0], box[1], box[0], box[1], box[2], box[3]);
            }
        }
    }
    GLState::enable(GL_SCISSOR_TEST);
    for (const auto& box : m_runBoxes) {
        if (box[2] <= 0 || box[3] <= 0) {
            continue;
        }
        GLState::scissor(box[0], box[1], box[2], box[3]);
        if (program) {
            drawViewQuadOfTwo(m_shapeLayer.texture, m_canvasCopy.texture);
        } else {
            // (Logged when it failed to build.) The draw still shows, as source-over.
            drawViewQuad(m_shapeLayer.texture, kSourceOver);
        }
    }
    GLState::disable(GL_SCISSOR_TEST);
    // The next record's program sets its own uniforms again.
    m_program = nullptr;
}

void VectorGLBackend::drawViewQuadOfTwo(GLuint first, GLuint second) {
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, second);
    GLState::activeTexture(GL_TEXTURE0);
    bindTextureCached(first);
    useBuffers(0);
    GLState::drawArrays(GL_TRIANGLES, m_viewQuad, 6);
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    GLState::activeTexture(GL_TEXTURE0);
}

}  // namespace tavix
