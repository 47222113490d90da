// VectorGLBackend: clips. What is drawn inside a clip goes into a layer, which reaches the target
// through the clip stack whenever the stack changes and at the end of the frame.
#include <algorithm>
#include <cmath>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/VectorGLBackend.h"

namespace tavix {

// The layer starts as a copy of the target, so that what is drawn inside a clip composites with
// the canvas beneath (a "destination-out" or "copy" there acts on that content, as in browsers);
// the resolve then puts the layer back inside the clip.
// Only the box every clip reaches is copied: the resolve reads no other part of the layer.
void VectorGLBackend::startClipLayer() {
    std::array<int, 4> box{};
    if (clipBox(box)) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
        bindTextureCached(m_clipLayer.texture);
        GLState::copyTexSubImage2D(GL_TEXTURE_2D, 0, box[0], box[1], box[0], box[1], box[2], box[3]);
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_clipLayer.framebuffer);
    GLState::clear(GL_STENCIL_BUFFER_BIT);
}

void VectorGLBackend::pushClip(const Call& call) {
    resolveClip();
    m_clipStack.push_back(call);
    m_clipLayer.active = true;
    startClipLayer();
}

void VectorGLBackend::popClip() {
    resolveClip();
    if (!m_clipStack.empty()) {
        m_clipStack.pop_back();
        if (m_clipStack.empty()) {
            m_clipLayer.active = false;
        }
    }
    if (m_clipLayer.active) {
        startClipLayer();
    } else if (m_clipLayer.framebuffer) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
    }
}

// What was drawn into the layer reaches the target inside every clip of the stack (a nested clip
// narrows the one around it).
void VectorGLBackend::resolveClip() {
    if (!m_clipLayer.framebuffer || !m_clipLayer.active || !m_clipLayer.dirty || m_clipStack.empty()) {
        return;
    }
    m_clipLayer.dirty = false;
    std::array<int, 4> box{};
    if (!clipBox(box)) {
        // The clips share no pixel: nothing drawn inside them shows.
        GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
        return;
    }
    GLState::enable(GL_SCISSOR_TEST);
    GLState::scissor(box[0], box[1], box[2], box[3]);
    const bool antialiased =
        std::any_of(m_clipStack.begin(), m_clipStack.end(), [](const Call& clip) { return clip.antialiased; });
    if (antialiased && m_clipMask.framebuffer) {
        resolveAntialiasedClips();
    } else {
        resolveExactClips();
    }
    GLState::disable(GL_SCISSOR_TEST);
}

// Each clip's winding goes into the stencil's low seven bits; while more clips follow, the high
// bit keeps "inside every clip so far" and the low bits are cleared.
void VectorGLBackend::resolveExactClips() {
    constexpr GLuint kWinding = 0x7f;
    constexpr GLint kInside = 0x80;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
    GLState::enable(GL_STENCIL_TEST);
    setStencilMask(0xff);
    GLState::clear(GL_STENCIL_BUFFER_BIT);
    GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLState::disable(GL_CULL_FACE);
    for (size_t i = 0; i < m_clipStack.size(); ++i) {
        const Call& clip = m_clipStack[i];
        useBuffers(clip.baseVertex);
        setStencilFunc(GL_ALWAYS, 0, 0xff);
        setUniforms(clip.uniformOffset, 0);
        checkError("clip");
        countFans(clip, kWinding);
        drawFans(clip);
        if (i + 1 == m_clipStack.size()) {
            break;
        }
        // Fold this clip into the high bit: the first one where its winding is not zero, later
        // ones where the high bit was set and the winding is not zero (a value above 0x80).
        setStencilMask(0xff);
        if (i == 0) {
            setStencilFunc(GL_NOTEQUAL, kInside, kWinding);
            GLState::stencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        } else {
            setStencilFunc(GL_LESS, kInside, 0xff);
            GLState::stencilOp(GL_ZERO, GL_ZERO, GL_REPLACE);
        }
        useBuffers(0);
        GLState::drawArrays(GL_TRIANGLES, m_viewQuad, 6);
    }
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    setStencilMask(0xff);
    if (m_clipStack.size() == 1) {
        setStencilFunc(GL_NOTEQUAL, 0, kWinding);
    } else {
        setStencilFunc(GL_LESS, kInside, 0xff);
    }
    GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    // The layer holds the finished pixels inside the clip: they replace the target's.
    drawViewQuad(m_clipLayer.texture, {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO});
    GLState::enable(GL_CULL_FACE);
    GLState::disable(GL_STENCIL_TEST);
}

bool VectorGLBackend::clipBox(std::array<int, 4>& box) const {
    float x0 = 0, y0 = 0;
    float x1 = static_cast<float>(m_clipLayer.width), y1 = static_cast<float>(m_clipLayer.height);
    for (const Call& clip : m_clipStack) {
        const std::array<float, 4>& reach = clip.covers.front();
        x0 = std::max(x0, reach[0]);
        y0 = std::max(y0, reach[1]);
        x1 = std::min(x1, reach[2]);
        y1 = std::min(y1, reach[3]);
    }
    return pixelBox({x0, y0, x1, y1}, m_clipLayer.width, m_clipLayer.height, box);
}

bool VectorGLBackend::pixelBox(const std::array<float, 4>& reach, int viewWidth, int viewHeight,
                               std::array<int, 4>& box) const {
    const float x0 = std::max(0.0f, reach[0]);
    const float y0 = std::max(0.0f, reach[1]);
    const float x1 = std::min(static_cast<float>(viewWidth), reach[2]);
    const float y1 = std::min(static_cast<float>(viewHeight), reach[3]);
    if (!(x0 < x1) || !(y0 < y1)) {
        return false;
    }
    const int left = static_cast<int>(std::floor(x0));
    const int top = static_cast<int>(std::floor(y0));
    const int width = static_cast<int>(std::ceil(x1)) - left;
    const int height = static_cast<int>(std::ceil(y1)) - top;
    // Canvas rows run down from framebuffer row 0, or up from the last one when flipped.
    box = {left, m_flip ? viewHeight - top - height : top, width, height};
    return true;
}

// The mask starts at full coverage; each clip multiplies it by its own: 1 where its fans wind
// round, its fringe's coverage beyond them (once a pixel, where fringes overlap), 0 elsewhere.
// The stencil is left clear.
void VectorGLBackend::buildClipMask() {
    static constexpr std::array<GLenum, 4> kMultiply{GL_ZERO, GL_SRC_ALPHA, GL_ZERO, GL_SRC_ALPHA};
    static constexpr std::array<GLenum, 4> kZero{GL_ZERO, GL_ZERO, GL_ZERO, GL_ZERO};
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_clipMask.framebuffer);
    GLState::clearColor(1, 1, 1, 1);
    setStencilMask(0xff);
    GLState::clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLState::clearColor(0, 0, 0, 0);
    GLState::enable(GL_STENCIL_TEST);
    for (const Call& clip : m_clipStack) {
        useBuffers(clip.baseVertex);
        GLState::disable(GL_CULL_FACE);
        GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        setStencilFunc(GL_ALWAYS, 0, 0xff);
        countFans(clip, 0xff);
        setUniforms(clip.uniformOffset, 0);
        checkError("clip mask fans");
        drawFans(clip);
        setStencilMask(0xff);
        GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (clip.stripIndexCount > 0) {
            GLState::enable(GL_CULL_FACE);
            setBlend(kMultiply);
            if (clip.nearestFringe) {
                drawNearestFringes(clip, clip.uniformOffset + 2, 0xff);
                setStencilMask(0xff);
            } else {
                setStencilFunc(GL_EQUAL, 0, 0xff);
                GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
                setUniforms(clip.uniformOffset + 1, 0);
                checkError("clip mask fringe");
                drawStrip(clip);
            }
            GLState::disable(GL_CULL_FACE);
        }
        // Pixels neither wound round nor fringed lose all coverage; the others clear their stencil.
        setBlend(kZero);
        setStencilFunc(GL_EQUAL, 0, 0xff);
        GLState::stencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
        setUniforms(clip.uniformOffset, 0);
        useBuffers(0);
        GLState::drawArrays(GL_TRIANGLES, m_viewQuad, 6);
    }
    GLState::disable(GL_STENCIL_TEST);
}

// The target becomes target x (1 - coverage) + layer x coverage, as if each draw in the layer had
// been multiplied by it; the scissor keeps both passes to the box every clip reaches (outside it
// the coverage is 0).
void VectorGLBackend::resolveAntialiasedClips() {
    buildClipMask();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
    GLState::disable(GL_CULL_FACE);
    drawViewQuad(m_clipMask.texture, {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    // The layer as a paint under the mask as coverage, in texture coordinates (view pixels over
    // the view's size).
    FragmentRecord record;
    record.strokeThreshold = -1;
    record.shaderType = ShaderCoverageImage;
    record.innerColour = {1, 1, 1, 1};
    record.paintMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    record.extent[0] = static_cast<float>(m_clipLayer.width);
    record.extent[1] = static_cast<float>(m_clipLayer.height);
    record.scissorExtent[0] = record.scissorExtent[1] = 1;
    record.scissorScale[0] = record.scissorScale[1] = 1;
    setBlend({GL_ONE, GL_ONE, GL_ONE, GL_ONE});
    if (useProgramFor(record)) {
        GLState::uniform4fv(m_program->fragment(), FragmentRecord::kVectors, record.data());
        drawViewQuadOfTwo(m_clipMask.texture, m_clipLayer.texture);
    }
    GLState::enable(GL_CULL_FACE);
}

}  // namespace tavix
