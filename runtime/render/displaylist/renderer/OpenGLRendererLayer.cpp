// OpenGLRenderer: runs of tiny bitmaps composed on the CPU. A software rasteriser sets up, bins and
// shades every primitive on its own, so a stage of thousands of bitmaps of a few pixels costs
// set-up for almost no fill, and the vertices go up to it besides. Composed on the CPU into a
// transparent layer in memory GL reads (MemoryLayer), they cost a few pixels each, and GL copies
// the layer's box onto the screen. A copy is the same picture as the bitmaps blended one by one
// only over a screen just cleared to transparent: the run must be the first thing drawn after the
// clear. Only smoothed bitmaps from images with plain blending onto the screen unscaled, with no
// mask, clip or stencil; everything else, and other drivers, draw through GL. (Blending a layer
// of the whole screen over it costs the rasteriser more than the bitmaps themselves.)
#include "runtime/render/displaylist/renderer/CoverageClips.h"
#include "runtime/render/displaylist/renderer/MemoryLayer.h"
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"
#include "runtime/render/displaylist/renderer/TinyBitmapComposer.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLTexture.h"

#include <algorithm>
#include <cstring>

namespace tavix {

namespace {

// Fewer quads than this in the first draw of a run are left to GL: the layer's quad costs a fill
// of the pixels between them.
constexpr size_t kLeastLayerQuads = 256;

// Pictures read back for the CPU are at most this many texels.
constexpr int64_t kLargestTexelCopy = 512 * 512;

}  // namespace

void OpenGLRenderer::noteImageTexture(WebGLTexture* texture, int width, int height) {
    if (!m_layerSupported || !texture || width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > kLargestTexelCopy) {
        return;
    }
    TexelCopy& copy = m_texelCopies[texture];
    copy.texture = ObjectRef<WebGLTexture>(texture);
    copy.width = width;
    copy.height = height;
    copy.rgba.clear();
}

const TexelCopy* OpenGLRenderer::texelsOf(WebGLTexture* texture) {
    auto found = m_texelCopies.find(texture);
    if (found == m_texelCopies.end() || texture->isPlaceholder() || texture->unloadRequested()) {
        return nullptr;
    }
    TexelCopy& copy = found->second;
    if (!copy.rgba.empty()) {
        return &copy;
    }
    if (copy.failed) {
        return nullptr;
    }
    // Read back as GL holds the texels (premultiplied on upload, any format as RGBA), once.
    GLState* state = GLState::current();
    const GLuint previous = state ? state->framebuffer : 0;
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        copy.rgba.resize(static_cast<size_t>(copy.width) * static_cast<size_t>(copy.height) * 4);
        GLState::readPixels(0, 0, copy.width, copy.height, GL_RGBA, GL_UNSIGNED_BYTE, copy.rgba.data());
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, previous);
    GLState::deleteFramebuffer(framebuffer);
    copy.failed = copy.rgba.empty();
    return copy.failed ? nullptr : &copy;
}

void OpenGLRenderer::forgetUnusedTexelCopies() {
    for (auto it = m_texelCopies.begin(); it != m_texelCopies.end();) {
        // Held here alone: the picture is gone.
        it = it->second.texture->refCount() <= 1 ? m_texelCopies.erase(it) : std::next(it);
    }
}

bool OpenGLRenderer::drawQuadsOnLayer(WebGLTexture* texture, int32_t triangles, size_t offset) {
    if (!m_layerSupported || !texture->smoothing() || texture->alphaMask() || m_boundBuffer ||
        m_customIndices || m_scissorOn || m_stencilOn || m_clips->clipsDraws(m_boundBuffer) ||
        m_blendSource != GL_ONE || m_blendDestination != GL_ONE_MINUS_SRC_ALPHA || offset % 6 != 0 ||
        triangles <= 0 || triangles % 2 != 0) {
        return false;
    }
    const size_t firstQuad = offset / 6;
    const size_t quads = static_cast<size_t>(triangles) / 2;
    if ((firstQuad + quads) * kFloatsPerQuad > m_rangeFloats ||
        (!m_openLayer && (m_layerUsed || quads < kLeastLayerQuads || !screenStillClear()))) {
        return false;
    }
    // The layer's pixels are the target's: it must not be scaled onto the screen.
    const GLState* state = GLState::current();
    if (!state || static_cast<float>(state->viewportBox[2]) != m_viewportWidth ||
        static_cast<float>(state->viewportBox[3]) != m_viewportHeight || state->viewportBox[0] != 0 ||
        state->viewportBox[1] != 0) {
        return false;
    }
    const float* quad = vertexArray() + m_rangeFrom + firstQuad * kFloatsPerQuad;
    const TexelCopy* texels = texelsOf(texture);
    if (!texels || !TinyBitmapComposer::composable(quad, quads)) {
        return false;
    }
    if (!m_openLayer) {
        const int width = state->viewportBox[2];
        const int height = state->viewportBox[3];
        std::unique_ptr<MemoryLayer>& layer = m_layers[m_nextLayer];
        if (!layer || layer->width() != width || layer->height() != height) {
            layer.reset();
            layer = MemoryLayer::make(width, height);
            if (!layer) {
                // The driver takes no memory of ours after all: GL draws from now on.
                m_layerSupported = false;
                return false;
            }
        }
        if (!layer->reuse()) {
            return false;
        }
        m_openLayer = layer.get();
        m_nextLayer = (m_nextLayer + 1) % m_layers.size();
        m_layerUsed = true;
    }
    TinyBitmapComposer::compose(quad, quads, Texels{texels->rgba.data(), texels->width, texels->height},
                                m_openLayer->pixels(), m_openLayer->touched());
    m_layerQuads += quads;
    return true;
}

void OpenGLRenderer::noteScreenCleared() {
    const GLState* state = GLState::current();
    m_screenClearedAt = !m_boundBuffer && !m_scissorOn && state && !state->scissorTest
                            ? std::optional<uint32_t>(GLState::drawCallCount)
                            : std::nullopt;
}

bool OpenGLRenderer::screenStillClear() {
    const GLState* state = GLState::current();
    if (!m_screenClearedAt || *m_screenClearedAt != GLState::drawCallCount || !state || state->scissorTest) {
        return false;
    }
    // A copy goes onto single-sampled pixels only; the screen's framebuffer is asked once.
    if (m_screenSamplesOf != state->framebuffer) {
        GLint samples = 1;
        GLState::getIntegerv(GL_SAMPLES, &samples);
        m_screenSamplesOf = state->framebuffer;
        m_screenSingleSampled = samples == 0;
    }
    return m_screenSingleSampled;
}

void OpenGLRenderer::drawLayer() {
    MemoryLayer* layer = m_openLayer;
    m_openLayer = nullptr;
    const GLState* state = GLState::current();
    if (!layer || layer->touched().empty() || !state) {
        return;
    }
    PixelBox box{static_cast<uint16_t>(layer->width()), static_cast<uint16_t>(layer->height()), 0, 0};
    for (const PixelBox& touched : layer->touched()) {
        box.left = std::min(box.left, touched.left);
        box.top = std::min(box.top, touched.top);
        box.right = std::max(box.right, touched.right);
        box.bottom = std::max(box.bottom, touched.bottom);
    }
    layer->copyTo(state->framebuffer, box);
}

}  // namespace tavix
