// VectorGLBackend::flush: the collected calls of a frame turned into GL calls.
#include <algorithm>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/VectorGLBackend.h"

namespace tavix {

namespace {

constexpr GLsizei kVertexStride = sizeof(Vertex);
constexpr GLuint kAllBits = 0xffffffffu;
constexpr uint16_t kQuadIndices[6] = {2, 1, 0, 1, 2, 3};

}  // namespace

void VectorGLBackend::bindTextureCached(GLuint name) {
    if (m_boundTexture != name) {
        m_boundTexture = name;
        GLState::bindTexture(GL_TEXTURE_2D, name);
    }
}

void VectorGLBackend::setStencilMask(GLuint mask) {
    if (m_stencilMask != mask) {
        m_stencilMask = mask;
        GLState::stencilMask(mask);
    }
}

void VectorGLBackend::setStencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (m_stencilFunc != func || m_stencilRef != ref || m_stencilFuncMask != mask) {
        m_stencilFunc = func;
        m_stencilRef = ref;
        m_stencilFuncMask = mask;
        GLState::stencilFunc(func, ref, mask);
    }
}

void VectorGLBackend::setBlend(const std::array<GLenum, 4>& blend) {
    if (m_blend != blend) {
        m_blend = blend;
        GLState::blendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
    }
}

bool VectorGLBackend::useProgramFor(const FragmentRecord& record) {
    VectorShader* program = m_shaders->forRecord(record);
    if (!program) {
        return false;
    }
    if (program != m_program) {
        m_program = program;
        GLState::useProgram(program->program());
        const size_t variant = static_cast<size_t>(VectorShaderSet::variantOf(record));
        if (m_programSerial[variant] != m_flushSerial) {
            m_programSerial[variant] = m_flushSerial;
            GLState::uniform1i(program->texture(), 0);
            if (program->paintTexture() >= 0) {
                GLState::uniform1i(program->paintTexture(), 1);
            }
            GLState::uniform2fv(program->viewSize(), 1, m_view);
            GLState::uniform1i(program->flipY(), m_flip ? 1 : 0);
        }
    }
    return true;
}

void VectorGLBackend::setUniforms(int uniformOffset, int image) {
    const FragmentRecord& record = m_uniforms[static_cast<size_t>(uniformOffset)];
    if (!useProgramFor(record)) {
        return;
    }
    GLState::uniform4fv(m_program->fragment(), FragmentRecord::kVectors, record.data());
    bindTextureCached(image != 0 ? textureName(image) : 0);
    checkError("tex paint tex");
}

// Binds the vertex and index buffers with the attribute pointers set for `baseVertex` (calls of
// 16-bit indices count from their own first vertex).
void VectorGLBackend::useBuffers(int baseVertex, bool paired) {
    if (m_bufferBase == baseVertex && m_bufferPaired == paired) {
        return;
    }
    if (m_bufferBase < 0) {
        GLState::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    }
    const auto offset = static_cast<uintptr_t>(baseVertex) * sizeof(Vertex);
    const GLsizei stride = paired ? 2 * kVertexStride : kVertexStride;
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(offset + 2 * sizeof(float)));
    if (paired) {
        GLState::vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offset + sizeof(Vertex)));
    }
    if (paired != m_bufferPaired) {
        if (paired) {
            GLState::enableVertexAttribArray(2);
        } else {
            GLState::disableVertexAttribArray(2);
        }
        m_bufferPaired = paired;
    }
    m_bufferBase = baseVertex;
}

// Text and image commands draw their quads from client memory.
void VectorGLBackend::useClientArrays() {
    if (m_bufferBase < 0) {
        return;
    }
    if (m_bufferPaired) {
        GLState::disableVertexAttribArray(2);
        m_bufferPaired = false;
    }
    GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_bufferBase = -1;
}

namespace {

void reachCorners(std::array<float, 4>& reach, const Vertex* corners, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        reach[0] = std::min(reach[0], corners[k].x);
        reach[1] = std::min(reach[1], corners[k].y);
        reach[2] = std::max(reach[2], corners[k].x);
        reach[3] = std::max(reach[3], corners[k].y);
    }
}

constexpr std::array<float, 4> kNoReach{1e30f, 1e30f, -1e30f, -1e30f};

}  // namespace

void VectorGLBackend::drawQuad(GLuint texture, const Vertex (&corners)[4]) {
    if (m_trackQuads) {
        reachCorners(m_quadReach, corners, 4);
    }
    useClientArrays();
    bindTextureCached(texture);
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kVertexStride, &corners[0].x);
    GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kVertexStride, &corners[0].u);
    GLState::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);
}

void VectorGLBackend::drawQuads(GLuint texture, const Vertex* corners, size_t quadCount) {
    // 16-bit indices reach 16,384 quads a draw.
    constexpr size_t kQuadsPerDraw = 16384;
    const size_t most = std::min(quadCount, kQuadsPerDraw);
    if (m_trackQuads) {
        reachCorners(m_quadReach, corners, quadCount * 4);
    }
    for (size_t quad = m_quadIndices.size() / 6; quad < most; ++quad) {
        for (uint16_t corner : kQuadIndices) {
            m_quadIndices.push_back(static_cast<uint16_t>(quad * 4 + corner));
        }
    }
    useClientArrays();
    bindTextureCached(texture);
    for (size_t first = 0; first < quadCount; first += kQuadsPerDraw) {
        const size_t count = std::min(quadCount - first, kQuadsPerDraw);
        GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kVertexStride, &corners[first * 4].x);
        GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kVertexStride, &corners[first * 4].u);
        GLState::drawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                              m_quadIndices.data());
    }
}

void VectorGLBackend::drawFans(const Call& call) {
    if (call.fillIndexCount > 0) {
        const size_t size = m_indexType == GL_UNSIGNED_INT ? 4 : 2;
        GLState::drawElements(
            GL_TRIANGLES, call.fillIndexCount, m_indexType,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(call.fillIndexOffset) * size));
    }
}

void VectorGLBackend::countFans(const Call& call, GLuint mask) {
    if (call.evenOdd) {
        setStencilMask(mask & 1u);
        GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    } else {
        setStencilMask(mask);
        GLState::stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
        GLState::stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    }
}

void VectorGLBackend::drawStrip(const Call& call) {
    if (call.stripIndexCount > 0) {
        const size_t size = m_indexType == GL_UNSIGNED_INT ? 4 : 2;
        GLState::drawElements(
            GL_TRIANGLE_STRIP, call.stripIndexCount, m_indexType,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(call.stripIndexOffset) * size));
    }
}

void VectorGLBackend::drawFill(const Call& call) {
    useBuffers(call.baseVertex);
    GLState::enable(GL_STENCIL_TEST);
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setUniforms(call.uniformOffset, 0);
    checkError("fill simple");
    countFans(call, 0xff);
    GLState::disable(GL_CULL_FACE);
    drawFans(call);
    GLState::enable(GL_CULL_FACE);
    setStencilMask(0xff);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    setUniforms(call.uniformOffset + 1, call.image);
    checkError("fill fill");
    // The anti-aliased fringe where the stencil is still clear, then the cover quad over every
    // pixel the fans reached, which also clears the stencil again.
    setStencilFunc(GL_EQUAL, 0, 0xff);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawStrip(call);
    setStencilFunc(GL_NOTEQUAL, 0, 0xff);
    GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    GLState::drawArrays(GL_TRIANGLES, call.triangleOffset, call.triangleCount);
    GLState::disable(GL_STENCIL_TEST);
}

void VectorGLBackend::drawConvexFill(const Call& call) {
    useBuffers(call.baseVertex);
    setUniforms(call.uniformOffset + 1, call.image);
    checkError("convex fill");
    drawFans(call);
    drawStrip(call);
}

void VectorGLBackend::drawStroke(const Call& call) {
    useBuffers(call.baseVertex);
    if (!call.stencilled) {
        setUniforms(call.uniformOffset, call.image);
        checkError("stroke");
        drawStrip(call);
        return;
    }
    GLState::enable(GL_STENCIL_TEST);
    setStencilMask(0xff);
    // The solid middle once per pixel, then the anti-aliased edges where nothing of the stroke
    // drew yet, then the stencil back to zero.
    setStencilFunc(GL_EQUAL, 0, 0xff);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    setUniforms(call.uniformOffset + 1, call.image);
    checkError("stroke fill 0");
    drawStrip(call);
    setUniforms(call.uniformOffset, call.image);
    setStencilFunc(GL_EQUAL, 0, 0xff);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawStrip(call);
    GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    checkError("stroke fill 1");
    drawStrip(call);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::disable(GL_STENCIL_TEST);
}

void VectorGLBackend::drawQuadCalls(const Call& call) {
    useBuffers(call.baseVertex, call.type == CallRect);
    setUniforms(call.uniformOffset, call.image);
    checkError("quads");
    drawFans(call);
}

void VectorGLBackend::drawCommand(const Call& call) {
    setUniforms(call.uniformOffset, 0);
    // Text under a gradient reads the gradient from the second unit; the command binds its own
    // coverage on the first.
    const int shader = static_cast<int>(m_uniforms[static_cast<size_t>(call.uniformOffset)].shaderType);
    const bool painted = shader == ShaderCoverageImage || shader == ShaderCoverageGradient;
    if (painted) {
        GLState::activeTexture(GL_TEXTURE1);
        GLState::bindTexture(GL_TEXTURE_2D, textureName(call.key.paint.image));
        GLState::activeTexture(GL_TEXTURE0);
    }
    // A mirrored transform turns a quad round; it is drawn either way.
    GLState::disable(GL_CULL_FACE);
    checkError(call.type == CallText ? "textCmd" : "imageCmd");
    std::unique_ptr<QueuedDrawCommand>& command = m_commands[static_cast<size_t>(call.image)];
    if (command) {
        command->draw(*this);
        command.reset();
    }
    if (painted) {
        GLState::activeTexture(GL_TEXTURE1);
        GLState::bindTexture(GL_TEXTURE_2D, 0);
        GLState::activeTexture(GL_TEXTURE0);
    }
    GLState::enable(GL_CULL_FACE);
}

void VectorGLBackend::drawViewQuad(GLuint texture, const std::array<GLenum, 4>& blend) {
    setBlend(blend);
    FragmentRecord record;
    record.strokeThreshold = -1;
    record.shaderType = ShaderTexture;
    record.innerColour[3] = 1;
    if (useProgramFor(record)) {
        GLState::uniform4fv(m_program->fragment(), FragmentRecord::kVectors, record.data());
    }
    bindTextureCached(texture);
    useBuffers(0);
    GLState::drawArrays(GL_TRIANGLES, m_viewQuad, 6);
}

namespace {

constexpr std::array<GLenum, 4> kSourceOver{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

}  // namespace

// A composite that clears where the draw puts nothing acts on the whole canvas, as if the draw's
// source were a picture of the whole view, transparent around the shape. The draw goes over a
// transparent shape layer, which is then composited over every pixel of the canvas (or of the
// clip layer, whose resolve keeps it to the clip). "copy" needs no layer: the canvas is cleared
// and the draw put over it. A blend mode goes through the layer too, mixed by a shader.
void VectorGLBackend::drawWholeCanvas(const Call& call) {
    static constexpr std::array<GLenum, 4> kCopy{GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLState::clearColor(0, 0, 0, 0);
    if (call.blend == kCopy) {
        GLState::clear(GL_COLOR_BUFFER_BIT);
        setBlend(kSourceOver);
        drawCall(call);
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
    const bool blended = call.key.composite.blendMode != 0;
    setBlend(kSourceOver);
    m_quadReach = kNoReach;
    m_trackQuads = blended;
    drawCall(call);
    m_trackQuads = false;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, canvas);
    GLState::disable(GL_CULL_FACE);
    if (blended) {
        // A blend mode leaves the canvas as it was where the draw put nothing: only what it reached
        // (a pixel more each way, for the edges' coverage) is read and written.
        std::array<float, 4> reach = callReach(call);
        reach = {reach[0] - 1, reach[1] - 1, reach[2] + 1, reach[3] + 1};
        std::array<int, 4> box{};
        if (pixelBox(reach, m_shapeLayer.width, m_shapeLayer.height, box)) {
            blendShapeLayer(canvas, call.key.composite.blendMode, box);
            m_shapeDirty = box;
        } else {
            m_shapeDirty = {};
        }
    } else {
        drawViewQuad(m_shapeLayer.texture, call.blend);
        m_shapeDirty = {0, 0, m_shapeLayer.width, m_shapeLayer.height};
    }
    GLState::enable(GL_CULL_FACE);
}

std::array<float, 4> VectorGLBackend::callReach(const Call& call) const {
    std::array<float, 4> reach = m_quadReach;
    // Rectangles keep each corner's half size in the vertex after it.
    const size_t step = call.type == CallRect ? 2 : 1;
    const auto addRange = [&](int offset, int count) {
        for (int k = 0; k < count; k += static_cast<int>(step)) {
            const Vertex& v = m_vertices[static_cast<size_t>(offset + k)];
            reach[0] = std::min(reach[0], v.x);
            reach[1] = std::min(reach[1], v.y);
            reach[2] = std::max(reach[2], v.x);
            reach[3] = std::max(reach[3], v.y);
        }
    };
    for (int index : call.paths) {
        const PathRecord& path = m_paths[static_cast<size_t>(index)];
        addRange(path.fillOffset, path.fillCount);
        addRange(path.strokeOffset, path.strokeCount);
    }
    for (const auto& cover : call.covers) {
        reach = {std::min(reach[0], cover[0]), std::min(reach[1], cover[1]), std::max(reach[2], cover[2]),
                 std::max(reach[3], cover[3])};
    }
    return reach;
}

void VectorGLBackend::blendShapeLayer(GLuint canvas, int mode, const std::array<int, 4>& box) {
    VectorShader* program = m_shaders->blender(mode);
    GLState::enable(GL_SCISSOR_TEST);
    GLState::scissor(box[0], box[1], box[2], box[3]);
    if (!program) {
        // (Logged when it failed to build.) The draw still shows, as source-over.
        drawViewQuad(m_shapeLayer.texture, kSourceOver);
        GLState::disable(GL_SCISSOR_TEST);
        return;
    }
    ensureLayer(m_canvasCopy);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, canvas);
    bindTextureCached(m_canvasCopy.texture);
    GLState::copyTexSubImage2D(GL_TEXTURE_2D, 0, box[0], box[1], box[0], box[1], box[2], box[3]);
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
    drawViewQuadOfTwo(m_shapeLayer.texture, m_canvasCopy.texture);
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

void VectorGLBackend::drawCall(const Call& call) {
    switch (call.type) {
        case CallFill:
            drawFill(call);
            break;
        case CallConvexFill:
            drawConvexFill(call);
            break;
        case CallStroke:
            drawStroke(call);
            break;
        case CallDisc:
        case CallRect:
            drawQuadCalls(call);
            break;
        case CallPolygon:
            drawPolygon(call);
            break;
        case CallText:
        case CallImage:
            drawCommand(call);
            break;
        default:
            break;
    }
}

void VectorGLBackend::flush(bool flip) {
    queueSoftwareLayer();
    m_software.endFrame();
    finishOpenCalls();
    if (m_calls.empty()) {
        resolveClip();
        resetFrame();
        return;
    }
    if (m_clipped) {
        ensureLayer(m_clipLayer);
    }
    if (m_antialiasedClips) {
        ensureLayer(m_clipMask);
    }
    ++m_flushSerial;
    m_program = nullptr;
    m_flip = flip;
    GLState::enable(GL_CULL_FACE);
    GLState::cullFace(GL_BACK);
    GLState::frontFace(flip ? GL_CCW : GL_CW);
    GLState::enable(GL_BLEND);
    GLState::disable(GL_DEPTH_TEST);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::stencilMask(kAllBits);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    GLState::stencilFunc(GL_ALWAYS, 0, kAllBits);
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    m_stencilMask = kAllBits;
    m_stencilFunc = GL_ALWAYS;
    m_stencilRef = 0;
    m_stencilFuncMask = kAllBits;
    m_blend = {GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM};

    GLState::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    GLState::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                        m_vertices.data(), GL_STREAM_DRAW);
    GLState::enableVertexAttribArray(0);
    GLState::enableVertexAttribArray(1);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    if (m_indexType == GL_UNSIGNED_INT) {
        GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER,
                            static_cast<GLsizeiptr>(m_indices.size() * sizeof(uint32_t)), m_indices.data(),
                            GL_STREAM_DRAW);
    } else {
        m_shortIndices.assign(m_indices.begin(), m_indices.end());
        GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER,
                            static_cast<GLsizeiptr>(m_shortIndices.size() * sizeof(uint16_t)),
                            m_shortIndices.data(), GL_STREAM_DRAW);
    }
    m_bufferBase = -2;  // bound, pointers not set yet
    useBuffers(0);

    for (const Call& call : m_calls) {
        if (call.type == CallPushClip) {
            setBlend(call.blend);
            pushClip(call);
        } else if (call.type == CallPopClip) {
            popClip();
        } else if (call.wholeCanvas) {
            drawWholeCanvas(call);
        } else {
            setBlend(call.blend);
            drawCall(call);
        }
        if (call.type != CallPushClip && call.type != CallPopClip && m_clipLayer.active) {
            m_clipLayer.dirty = true;
        }
    }
    resolveClip();
    if (m_clipLayer.framebuffer) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
    }
    useClientArrays();
    GLState::disableVertexAttribArray(0);
    GLState::disableVertexAttribArray(1);
    GLState::disable(GL_CULL_FACE);
    GLState::useProgram(0);
    m_program = nullptr;
    bindTextureCached(0);
    checkError("after draw");
    resetFrame();
}

}  // namespace tavix
