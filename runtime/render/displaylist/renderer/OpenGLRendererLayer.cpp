// OpenGLRenderer: runs of tiny bitmaps composed on the CPU. A software rasteriser sets up, bins and
// shades every primitive on its own, so a stage of thousands of bitmaps of a few pixels costs
// set-up for almost no fill, and the vertices go up to it besides. Composed on the CPU into a
// transparent layer in memory GL samples (MemoryLayer), they cost a few pixels each, and GL draws
// one quad: the layer blended over the target, as each bitmap would have been. Only where that is
// the same picture: smoothed bitmaps from images, with plain blending onto the screen unscaled,
// no mask, clip or stencil; everything else, and other drivers, draw through GL.
#include "runtime/render/displaylist/renderer/CoverageClips.h"
#include "runtime/render/displaylist/renderer/MemoryLayer.h"
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"
#include "runtime/render/displaylist/renderer/TinyBitmapComposer.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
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
        (!m_openLayer && (m_layerUsed || quads < kLeastLayerQuads))) {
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

void OpenGLRenderer::drawLayer() {
    MemoryLayer* layer = m_openLayer;
    m_openLayer = nullptr;
    if (!layer || layer->touched().empty()) {
        return;
    }
    int box[4] = {layer->width(), layer->height(), 0, 0};
    for (const PixelBox& touched : layer->touched()) {
        box[0] = std::min<int>(box[0], touched.left);
        box[1] = std::min<int>(box[1], touched.top);
        box[2] = std::max<int>(box[2], touched.right);
        box[3] = std::max<int>(box[3], touched.bottom);
    }
    // One quad over the pixels composed, each texel on its pixel, opaque white.
    const auto width = static_cast<float>(layer->width());
    const auto height = static_cast<float>(layer->height());
    const float corners[4][2] = {{static_cast<float>(box[0]), static_cast<float>(box[1])},
                                 {static_cast<float>(box[2]), static_cast<float>(box[1])},
                                 {static_cast<float>(box[2]), static_cast<float>(box[3])},
                                 {static_cast<float>(box[0]), static_cast<float>(box[3])}};
    float vertices[kFloatsPerQuad];
    for (size_t corner = 0; corner < 4; ++corner) {
        float* vertex = vertices + corner * kFloatsPerVertex;
        vertex[0] = corners[corner][0];
        vertex[1] = corners[corner][1];
        vertex[2] = corners[corner][0] / width;
        vertex[3] = corners[corner][1] / height;
        const uint32_t white = 0xFFFFFFFFu;
        std::memcpy(vertex + 4, &white, sizeof white);
    }
    WebGLContext& gl = *m_context.get();
    if (!m_layerQuadBuffer) {
        m_layerQuadBuffer = ObjectRef<WebGLBuffer>::adopt(WebGLBuffer::create());
    }
    gl.bindTexture(GL_TEXTURE_2D, layer->texture());
    gl.bindBuffer(GL_ARRAY_BUFFER, m_layerQuadBuffer.get());
    gl.bufferDataRaw(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    const size_t base = m_vertexBase;
    m_vertexBase = 0;
    m_currentProgram = nullptr;
    ProgramRecord& program = m_programs->getProgram(ShaderTexturePlain);
    useProgram(program);
    setUniforms(program, nullptr, -1, -1);
    drawPattern(6, 0);
    layer->markRead();
    // The next program points its attributes at the recording's vertices again.
    m_vertexBase = base;
    m_currentProgram = nullptr;
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
}

}  // namespace tavix
