// OpenGLRenderer: executing the recorded command list.
#include "runtime/core/Log.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/TextNode.h"
#include "runtime/render/displaylist/renderer/CoverageClips.h"
#include "runtime/render/displaylist/renderer/GLRenderBuffer.h"
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"
#include "runtime/render/displaylist/renderer/TextAtlas.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavix {

namespace {

// Executes a recorded stream of command words against a WebGL context, turning each command into
// state changes and indexed triangle draws from a shared vertex array and index array.
// executeRecording resets the renderer's view of GL state through prepareExecution, uploads the
// vertex array (or defers it while point sprites are on), then walks the commands; a running
// offset counts the indices each draw consumes, and it restarts at zero whenever a new vertex or
// index range is uploaded. Draws that only need their texture bound go through queueDraw, and
// every other command first flushes that queue with drawQueued so GL sees commands in recorded
// order. Clips go through m_clips, either as coverage clips that narrow the scissor and shader or
// as stencil depths that are incremented and decremented, with each target's stencil reference
// kept in m_stencilRefs. Programs, attribute pointers, blend factors and plain uniforms are cached
// and set again only when they change.
constexpr GLsizei kVertexStride = 20;

// Command words store floats bit for bit in int32 slots; memcpy reads the bits back without
// breaking aliasing rules.
float wordFloat(int32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Converts toward zero with clamping: NaN fails the first test and yields 0, values at or below
// -2^31 yield INT32_MIN, values at or above 2147483647.0f (which is 2^31 as a float) yield
// INT32_MAX, and -3.7 becomes -3.
GLint truncated(float value) {
    if (!(value > -2147483648.0f)) {
        return value < 0 ? INT32_MIN : 0;
    }
    return value >= 2147483647.0f ? INT32_MAX : static_cast<GLint>(value);
}

// Only render buffers are returned; an id whose table entry is something else, or null, gives
// nullptr.
GLRenderBuffer* liveBuffer(int32_t id) {
    return dynamic_cast<GLRenderBuffer*>(DisplayTables::renderBuffer(id));
}

// An atlas slot gives its atlas texture, a plain WebGLTexture counts only with a nonzero GL name,
// and anything else gives nullptr, which queueDraw and drawFiltered ignore.
WebGLTexture* textureOf(CoreObject* object) {
    if (auto* slot = dynamic_cast<TextAtlasSlot*>(object)) {
        return slot->texture();
    }
    auto* texture = dynamic_cast<WebGLTexture*>(object);
    return texture && texture->name() != 0 ? texture : nullptr;
}

// Draws that only need their texture bound: consecutive ones of one texture become one draw.
bool isPlainDraw(int32_t id) {
    return id == RenderDraw || id == RenderDrawBuffer || id == RenderDrawText || id == RenderDrawGraphics;
}

// Whether the stencil-off command before `at` belongs to a new target rather than ending a clip:
// a new target records stencil off, the scissor, then its size, the switch to it and a clear.
bool startsNewTarget(const int32_t* words, size_t at, size_t used) {
    // A scissor command may sit between stencil off and the resize, so it is stepped over by its
    // own length.
    if (at < used && (words[at] == RenderScissorOff || words[at] == RenderScissorOn)) {
        at += renderCommandLength(words[at]);
    }
    if (at >= used || words[at] != RenderResizeBuffer) {
        return false;
    }
    at += renderCommandLength(RenderResizeBuffer);
    if (at >= used || words[at] != RenderTarget) {
        return false;
    }
    at += renderCommandLength(RenderTarget);
    return at < used && words[at] == RenderClear;
}

}  // namespace

// The mode indexes the factor table: 0 blends source over destination with premultiplied alpha, 1
// adds, 2 scales the destination by one minus source alpha, and 3 scales it by source alpha.
// Out-of-range modes leave the blend unchanged. GL is called only when the factors differ from the
// tracked pair, unless force is set, as prepareExecution does because GL may have been changed
// outside the renderer.
void OpenGLRenderer::setBlendMode(int32_t mode, bool force) {
    static constexpr GLenum kFactors[4][2] = {
        {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {GL_ONE, GL_ONE},
        {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
        {GL_ZERO, GL_SRC_ALPHA},
    };
    if (mode < 0 || mode > 3) {
        return;
    }
    const GLenum source = kFactors[mode][0];
    const GLenum destination = kFactors[mode][1];
    if (force || source != m_blendSource || destination != m_blendDestination) {
        m_blendSource = source;
        m_blendDestination = destination;
        m_context->blendFunc(source, destination);
    }
}

// Attribute locations belong to each program, so every switch points the attributes again.
// prepareExecution nulls m_currentProgram so the first use in a frame always binds.
void OpenGLRenderer::useProgram(ProgramRecord& program) {
    if (m_currentProgram == &program) {
        return;
    }
    m_currentProgram = &program;
    m_context->useProgram(program.program.get());
    pointAttributes(program);
}

// Vertices are interleaved every 20 bytes: two position floats at byte 0, two texture coordinate
// floats at byte 8, and four normalized colour bytes at byte 16, all shifted by m_vertexBase. A
// range starting at float 100 gives base 400, so texture coordinates start at byte 408. Attributes
// with other names or no location are left untouched.
void OpenGLRenderer::pointAttributes(ProgramRecord& program) {
    WebGLContext& gl = *m_context.get();
    const auto base = static_cast<int64_t>(m_vertexBase);
    for (const ProgramRecord::Attribute& attribute : program.attributes) {
        if (attribute.location < 0) {
            continue;
        }
        const auto index = static_cast<GLuint>(attribute.location);
        if (attribute.name == "aVertexPosition") {
            gl.vertexAttribPointer(index, 2, GL_FLOAT, false, kVertexStride, base);
        } else if (attribute.name == "aTextureCoord") {
            gl.vertexAttribPointer(index, 2, GL_FLOAT, false, kVertexStride, base + 8);
        } else if (attribute.name == "aColor") {
            gl.vertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, true, kVertexStride, base + 16);
        } else {
            continue;
        }
        gl.enableVertexAttribArray(index);
    }
}

// A texture size of -1 by -1 with no filter marks a plain draw, whose uniforms depend only on the
// viewport.
void OpenGLRenderer::setUniforms(ProgramRecord& program, const FilterRecord* filter, float textureWidth,
                                 float textureHeight) {
    setClipUniforms(program);
    // A plain draw sets what the program already holds from the last one in the same viewport.
    const bool plain = !filter && textureWidth < 0 && textureHeight < 0;
    if (plain && program.plainUniformsWidth == m_viewportWidth && program.plainUniformsHeight == m_viewportHeight) {
        return;
    }
    // Filtered or sized draws store -1, so the next plain draw sets everything again rather than
    // trusting values a filter overwrote.
    program.plainUniformsWidth = plain ? m_viewportWidth : -1;
    program.plainUniformsHeight = plain ? m_viewportHeight : -1;
    WebGLContext& gl = *m_context.get();
    for (const ProgramRecord::Uniform& uniform : program.uniforms) {
        const UniformLocation location{uniform.location};
        if (uniform.name == "projectionVector") {
            // Maps pixels to clip space with half the viewport size, the negative height flipping
            // y: an 800 by 600 viewport gives (400, -300).
            gl.uniform2f(location, m_viewportWidth * 0.5f, m_viewportHeight * -0.5f);
        } else if (uniform.name == "uTextureSize") {
            gl.uniform2f(location, textureWidth, textureHeight);
        } else if (uniform.name == "uSampler") {
            // The main texture is always on unit 0 and an alpha mask on unit 1, matching where
            // drawTexture and drawFiltered bind them.
            gl.uniform1i(location, 0);
        } else if (uniform.name == "uSamplerAlphaMask") {
            gl.uniform1i(location, 1);
        } else if (uniform.name.compare(0, 13, "uCoverageClip") == 0) {
            continue;  // the clips' own (setClipUniforms)
        } else if (filter) {
            // GL names a uniform array by its first element.
            std::string name = uniform.name;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) {
                name.resize(name.size() - 3);
            }
            const int32_t index = filter->uniformIndex(name);
            // An index that is negative or past the filter's slots means the shader uses a uniform
            // the filter never defined: it is logged and skipped.
            if (index < 0 || static_cast<size_t>(index) >= filter->uniforms().size()) {
                logMessage(LogWarning, "filter custom: uniform not defined: %s", uniform.name.c_str());
                continue;
            }
            const FilterRecord::Uniform& slot = filter->uniforms()[static_cast<size_t>(index)];
            const std::vector<double>& values = filter->uniformValues();
            // The filter's walk keeps each slot inside the values; an empty one sets nothing.
            if (slot.count <= 0 || static_cast<size_t>(slot.offset) + static_cast<size_t>(slot.count) > values.size()) {
                continue;
            }
            const double* from = values.data() + slot.offset;
            const size_t count = static_cast<size_t>(slot.count);
            // The doubles are narrowed to floats, and the ints are truncated from those floats
            // (2.9 becomes 2); the uniform's GL type decides which array is sent.
            std::vector<float> floats(from, from + count);
            std::vector<int32_t> ints(count);
            for (size_t i = 0; i < count; ++i) {
                ints[i] = static_cast<int32_t>(floats[i]);
            }
            const FloatArray f{floats.data(), count};
            const IntArray n{ints.data(), count};
            // Types not listed here, such as other sampler kinds, receive no value.
            switch (uniform.type) {
                case GL_FLOAT:
                    gl.uniform1fv(location, f);
                    break;
                case GL_FLOAT_VEC2:
                    gl.uniform2fv(location, f);
                    break;
                case GL_FLOAT_VEC3:
                    gl.uniform3fv(location, f);
                    break;
                case GL_FLOAT_VEC4:
                    gl.uniform4fv(location, f);
                    break;
                case GL_FLOAT_MAT3:
                    gl.uniformMatrix3fv(location, false, f);
                    break;
                case GL_FLOAT_MAT4:
                    gl.uniformMatrix4fv(location, false, f);
                    break;
                case GL_INT:
                case GL_BOOL:
                case GL_SAMPLER_2D:
                case GL_SAMPLER_CUBE:
                    gl.uniform1iv(location, n);
                    break;
                case GL_INT_VEC2:
                case GL_BOOL_VEC2:
                    gl.uniform2iv(location, n);
                    break;
                case GL_INT_VEC3:
                case GL_BOOL_VEC3:
                    gl.uniform3iv(location, n);
                    break;
                case GL_INT_VEC4:
                case GL_BOOL_VEC4:
                    gl.uniform4iv(location, n);
                    break;
                default:
                    break;
            }
        }
    }
}

// While point sprites deferred the vertex upload, the first triangle draw performs it.
void OpenGLRenderer::drawElements(int32_t indices, size_t offset) {
    if (!m_verticesUploaded) {
        uploadVertices();
    }
    drawPattern(indices, offset);
}

// The offset counts unsigned short indices, so it is doubled into bytes; a count of zero or less
// issues no call and is not counted in m_drawCalls.
void OpenGLRenderer::drawPattern(int32_t indices, size_t offset) {
    if (indices > 0) {
        ++m_drawCalls;
        m_context->drawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, static_cast<int64_t>(offset * 2));
    }
}

// The colour is the fifth float slot read as four bytes; only all bytes at 0xFF, fully opaque
// white, passes. Zero vertices count as white.
bool OpenGLRenderer::opaqueWhite(const float* vertices, size_t count) {
    for (size_t vertex = 0; vertex < count; ++vertex) {
        uint32_t colour;
        std::memcpy(&colour, vertices + vertex * kFloatsPerVertex + 4, sizeof colour);
        if (colour != 0xFFFFFFFFu) {
            return false;
        }
    }
    return true;
}

// first and end are vertex indices within the current range; a span reaching past the uploaded
// range reports not white, so the tinting shader is used.
bool OpenGLRenderer::verticesAreOpaqueWhite(size_t first, size_t end) const {
    if (end * kFloatsPerVertex > m_rangeFloats) {
        return false;
    }
    return first >= end || opaqueWhite(vertexArray() + m_rangeFrom + first * kFloatsPerVertex, end - first);
}

// The answer for recorded indices is kept in m_rangeOpaqueWhite until a new vertex range or frame
// resets it.
bool OpenGLRenderer::drawIsOpaqueWhite(size_t offset, int32_t indexCount) {
    if (m_customIndices) {
        // Recorded indices may name any vertex of the range: the whole range is looked at, once.
        if (!m_rangeOpaqueWhite) {
            m_rangeOpaqueWhite = verticesAreOpaqueWhite(0, m_rangeFloats / kFloatsPerVertex);
        }
        return *m_rangeOpaqueWhite;
    }
    // The quad pattern: six indices name four consecutive vertices.
    return verticesAreOpaqueWhite(offset / 6 * 4, (offset + static_cast<size_t>(indexCount) + 5) / 6 * 4);
}

// An alpha mask is bound on unit 1 and unit 0 restored, so the main texture lands on unit 0. Only
// maskless textures may be drawn as points. Otherwise a mask selects ShaderEtcAlpha, all-white
// vertices ShaderTexturePlain and the rest ShaderTexture, and clipped may swap in the variant the
// bound target's clips need.
void OpenGLRenderer::drawTexture(WebGLTexture* texture, int32_t triangles, size_t offset) {
    if (!texture || triangles <= 0) {
        return;
    }
    WebGLContext& gl = *m_context.get();
    WebGLTexture* mask = texture->alphaMask();
    if (mask) {
        gl.activeTexture(GL_TEXTURE1);
        gl.bindTexture(GL_TEXTURE_2D, mask);
        gl.activeTexture(GL_TEXTURE0);
    }
    gl.bindTexture(GL_TEXTURE_2D, texture);
    if (!mask && drawQuadsAsPoints(triangles, offset, texture->smoothing())) {
        return;
    }
    ShaderSlot slot = ShaderEtcAlpha;
    if (!mask) {
        slot = drawIsOpaqueWhite(offset, triangles * 3) ? ShaderTexturePlain : ShaderTexture;
    }
    ProgramRecord& program = clipped(m_programs->getProgram(slot));
    useProgram(program);
    setUniforms(program, nullptr, -1, -1);
    drawElements(triangles * 3, offset);
}

// A draw of the queued texture that starts exactly where the queue ends joins it: queued offset 0
// with 2 triangles ends at index 6, so a draw at offset 6 grows the queue to 4 triangles. Anything
// else flushes the queue and starts a new one.
void OpenGLRenderer::queueDraw(WebGLTexture* texture, int32_t triangles, size_t offset) {
    if (!texture || triangles <= 0) {
        return;
    }
    if (texture == m_queuedTexture && m_queuedOffset + static_cast<size_t>(m_queuedTriangles) * 3 == offset) {
        m_queuedTriangles += triangles;
        return;
    }
    drawQueued();
    m_queuedTexture = texture;
    m_queuedTriangles = triangles;
    m_queuedOffset = offset;
}

// Only the texture marks the queue empty; the offset is overwritten by the next queueDraw.
void OpenGLRenderer::drawQueued() {
    if (m_queuedTexture) {
        drawTexture(m_queuedTexture, m_queuedTriangles, m_queuedOffset);
        m_queuedTexture = nullptr;
        m_queuedTriangles = 0;
    }
}

// The filter type picks the program and an unknown type draws nothing. Custom filters compile from
// their own shader sources under the key "custom". A colour transform on a masked texture uses the
// mask variant with the mask on unit 1. Texture sizes are -1 except for render buffers, whose real
// size reaches uTextureSize.
void OpenGLRenderer::drawFiltered(WebGLTexture* texture, const FilterRecord* filter, int32_t triangles,
                                  size_t offset, float textureWidth, float textureHeight) {
    if (!texture || !filter) {
        return;
    }
    WebGLContext& gl = *m_context.get();
    ProgramRecord* program = nullptr;
    switch (filter->filterType()) {
        case FilterTypeBlur:
            program = &m_programs->getProgram(ShaderBlur);
            break;
        case FilterTypeGlow:
            program = &m_programs->getProgram(ShaderGlow);
            break;
        case FilterTypeCustom:
            program = &m_programs->findOrCreateProgram("custom", filter->vertexSource(), filter->fragmentSource());
            break;
        case FilterTypeColorTransform:
            if (WebGLTexture* mask = texture->alphaMask()) {
                program = &m_programs->getProgram(ShaderColorTransformEtcAlpha);
                gl.activeTexture(GL_TEXTURE1);
                gl.bindTexture(GL_TEXTURE_2D, mask);
                gl.activeTexture(GL_TEXTURE0);
            } else {
                program = &m_programs->getProgram(ShaderColorTransform);
            }
            break;
        default:
            return;
    }
    // The clip variant is chosen after the filter program, so filtered draws are clipped too.
    program = &clipped(*program);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    useProgram(*program);
    setUniforms(*program, filter, textureWidth, textureHeight);
    drawElements(triangles * 3, offset);
}

// Stencil-increments (push) or -decrements (pop) the quad just recorded where the stencil holds the
// mask depth, drawing no colour.
void OpenGLRenderer::drawStencil(int32_t depth, bool push, size_t offset) {
    WebGLContext& gl = *m_context.get();
    ProgramRecord& program = m_programs->getProgram(ShaderPrimitive);
    useProgram(program);
    setUniforms(program, nullptr, -1, -1);
    gl.colorMask(false, false, false, false);
    gl.stencilFunc(GL_EQUAL, push ? depth : depth + 1, 0xFF);
    gl.stencilOp(GL_KEEP, GL_KEEP, push ? GL_INCR : GL_DECR);
    drawElements(6, offset);
    const GLint reference = push ? depth + 1 : depth;
    gl.stencilFunc(GL_EQUAL, reference, 0xFF);
    // The reference is kept per bound target, so returning to that target through RenderStencilOn
    // restores it.
    m_stencilRefs[m_boundBuffer] = reference;
    gl.colorMask(true, true, true, true);
    gl.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Reads the six indices of the quad at this offset in the current index range; indices 0, 1, 2 and
// 5 give the four corners, each taking the first two floats of its vertex. Any index past the data
// reports false, and the caller then falls back to a stencil clip.
bool OpenGLRenderer::clipCorners(size_t offset, std::array<float, 8>& corners) const {
    const size_t at = m_indexRangeFrom + offset;
    if (at + 6 > indicesUsed()) {
        return false;
    }
    const uint16_t* quad = indexArray() + at;
    const uint16_t order[4] = {quad[0], quad[1], quad[2], quad[5]};
    for (size_t k = 0; k < 4; ++k) {
        const size_t vertex = order[k];
        if ((vertex + 1) * kFloatsPerVertex > m_rangeFloats) {
            return false;
        }
        const float* at = vertexArray() + m_rangeFrom + vertex * kFloatsPerVertex;
        corners[k * 2] = at[0];
        corners[k * 2 + 1] = at[1];
    }
    return true;
}

// Looks ahead from just past a stencil-on command for a clear of the stencil only (colour flag 0,
// depth flag 0, stencil flag set) followed by a mask push. The clear uses no indices, so offset is
// already the mask quad's, and the clip is a coverage one when CoverageClips::onPixelGrid rejects
// its corners.
bool OpenGLRenderer::coverageClipFollows(const int32_t* words, size_t at, size_t used, size_t offset) const {
    const size_t clear = renderCommandLength(RenderClearBuffers);
    if (at + clear + renderCommandLength(RenderPushMask) > used || words[at] != RenderClearBuffers ||
        words[at + 1] != 0 || words[at + 2] != 0 || words[at + 3] == 0 ||
        words[at + clear] != RenderPushMask) {
        return false;
    }
    std::array<float, 8> corners{};
    return clipCorners(offset, corners) && !CoverageClips::onPixelGrid(corners);
}

// The stencil attachment is made on first need, and the buffer is bound again so its framebuffer
// uses the attachment before the stencil is cleared to 0 with all bits writable.
void OpenGLRenderer::startStencil() {
    WebGLContext& gl = *m_context.get();
    if (m_boundBuffer && !m_boundBuffer->hasStencil()) {
        m_boundBuffer->attachStencil();
        bindBuffer(*m_boundBuffer);
    }
    gl.enable(GL_STENCIL_TEST);
    m_stencilOn = true;
    gl.clearStencil(0);
    gl.stencilMask(0xFF);
    gl.clear(GL_STENCIL_BUFFER_BIT);
}

// Corners that CoverageClips::onPixelGrid rejects become a coverage clip, sized by the current
// GLState viewport when there is one and otherwise by the whole viewport, and the scissor shrinks
// to it. Any other quad becomes a stencil clip; the stencil test starts only for the first one
// when it is not already on.
void OpenGLRenderer::pushClip(size_t offset) {
    std::array<float, 8> corners{};
    if (clipCorners(offset, corners) && !CoverageClips::onPixelGrid(corners)) {
        std::array<int, 4> viewport{0, 0, static_cast<int>(m_viewportWidth),
                                    static_cast<int>(m_viewportHeight)};
        if (const GLState* state = GLState::current()) {
            viewport = {state->viewportBox[0], state->viewportBox[1], state->viewportBox[2],
                        state->viewportBox[3]};
        }
        m_clips->pushCoverage(m_boundBuffer, corners, viewport, m_viewportWidth, m_viewportHeight);
        applyScissor();
        return;
    }
    const int32_t depth = m_clips->pushStencil(m_boundBuffer);
    if (depth == 0 && !m_stencilOn) {
        startStencil();
    }
    drawStencil(depth, true, offset);
}

// Coverage is read before popping because the pop may remove the last coverage clip. A popped
// stencil clip is undrawn only for a mask pop (depth >= 0); stencil off passes -1 because the test
// is being turned off anyway. If no stencil clip was popped but coverage was clipping, the scissor
// widens again.
void OpenGLRenderer::popClip(int32_t depth, size_t offset) {
    const bool hadCoverage = m_clips->clipsDraws(m_boundBuffer);
    int32_t left = 0;
    if (m_clips->popStencil(m_boundBuffer, left)) {
        if (depth >= 0) {
            drawStencil(left, false, offset);
        }
    } else if (hadCoverage) {
        applyScissor();
    }
}

// The recorded scissor is intersected with the clips' reach: box (0,0,100,100) and reach
// (50,50,100,100) give (50,50,50,50). Boxes that do not overlap give zero width or height, which
// hides every draw. Without a reach the recorded scissor applies alone.
void OpenGLRenderer::applyScissor() {
    WebGLContext& gl = *m_context.get();
    std::array<int, 4> box = m_scissorBox;
    bool on = m_scissorOn;
    std::array<int, 4> reach{};
    if (m_clips->reach(m_boundBuffer, m_viewportHeight, reach)) {
        if (on) {
            const int left = std::max(box[0], reach[0]);
            const int bottom = std::max(box[1], reach[1]);
            const int right = std::min(box[0] + box[2], reach[0] + reach[2]);
            const int top = std::min(box[1] + box[3], reach[1] + reach[3]);
            reach = {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
        }
        box = reach;
        on = true;
    }
    if (on) {
        gl.enable(GL_SCISSOR_TEST);
        gl.scissor(box[0], box[1], box[2], box[3]);
    } else {
        gl.disable(GL_SCISSOR_TEST);
    }
}

// m_clips may hand back a variant of the program that applies the bound target's coverage clips.
ProgramRecord& OpenGLRenderer::clipped(ProgramRecord& program) {
    return m_clips->programFor(program, m_boundBuffer);
}

// The flag tells the clips whether blend mode 3, which scales the destination by source alpha, is
// active.
void OpenGLRenderer::setClipUniforms(ProgramRecord& program) {
    m_clips->setUniforms(program, m_boundBuffer,
                         m_blendSource == GL_ZERO && m_blendDestination == GL_SRC_ALPHA);
}

// The whole recorded vertex array goes up in one call, as a new store: writing into the store
// the last frame's draws read would wait until the driver has run them. It goes before any draw, or
// where draws may be points, before the first draw of triangles from it: points and the quads
// among them go up on their own, and a stage of small bitmaps then never needs the array.
void OpenGLRenderer::uploadVertices() {
    WebGLContext& gl = *m_context.get();
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    // The byte size is the float count times four; m_verticesToUpload was already capped at
    // kVertexFloats.
    gl.bufferDataRaw(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_verticesToUpload * sizeof(float)), vertexArray(),
                     GL_DYNAMIC_DRAW);
    m_verticesUploaded = true;
}

// Other code may have used the main context since the last frame: the renderer's buffers,
// attribute pointers and blend function are set again.
void OpenGLRenderer::prepareExecution() {
    WebGLContext& gl = *m_context.get();
    gl.makeCurrent();
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer.get());
    gl.enable(GL_BLEND);
    gl.disable(GL_DEPTH_TEST);
    gl.disable(GL_CULL_FACE);
    gl.disable(GL_SCISSOR_TEST);
    gl.disable(GL_STENCIL_TEST);
    // The tracked flags must match the GL state just disabled, since later commands decide from
    // them.
    m_scissorOn = false;
    m_stencilOn = false;
    gl.colorMask(true, true, true, true);
    gl.activeTexture(GL_TEXTURE0);
    m_currentProgram = nullptr;
    // Cached uniform values may be stale after outside use of the context, so both caches are
    // dropped.
    m_programs->forgetUniforms();
    m_stencilRefs.clear();
    m_clips->clear();
    m_clips->forgetUniforms();
    // Range and clip state from the last frame no longer describes the buffers, so every draw
    // starts from the whole arrays.
    m_skipStencilClear = false;
    m_indexRangeFrom = 0;
    m_customIndices = false;
    m_rangeFrom = 0;
    m_rangeFloats = 0;
    m_rangeOpaqueWhite.reset();
    m_vertexBase = 0;
    setBlendMode(m_blendAtBegin, true);
}

// Word 0 of the stream is not a command; the walk starts at word 1. An unknown id is printed and
// skipped one word at a time, and a command cut off by the end of the stream ends the walk.
void OpenGLRenderer::executeRecording() {
    if (!m_context) {
        return;
    }
    prepareExecution();
    WebGLContext& gl = *m_context.get();
    const int32_t* words = commandWords();
    const size_t used = commandWordsUsed();
    m_verticesToUpload = std::min(vertexFloatsUsed(), kVertexFloats);
    m_verticesUploaded = false;
    if (!m_pointSprites) {
        uploadVertices();
    }
    const uint16_t* indices = indexArray();
    size_t offset = 0;
    bool customIndices = false;
    size_t at = 1;
    while (at < used) {
        const int32_t id = words[at];
        const size_t length = renderCommandLength(id);
        if (length == 0) {
            std::printf("openGLRender undefined cmd id: %d \n", id);
            ++at;
            continue;
        }
        if (at + length > used) {
            break;
        }
        const int32_t* w = words + at;
        at += length;
        // Any other command may change state a queued draw depends on, so the queue is drawn
        // first.
        if (!isPlainDraw(id)) {
            drawQueued();
        }
        switch (id) {
            case RenderClear:
                gl.clearColor(0, 0, 0, 0);
                gl.clear(GL_COLOR_BUFFER_BIT);
                break;
            case RenderDraw:
                // The offset advances even when no texture is found, so later draws still find
                // their own indices.
                queueDraw(getTexture(w[1]), w[2], offset);
                offset += static_cast<size_t>(w[2]) * 3;
                break;
            case RenderBlend:
                setBlendMode(w[1], false);
                break;
            case RenderTarget: {
                // Id 0 returns to the active buffer when there is one. A live positive id becomes
                // the target with the size stored in the command, and every other case, including
                // a dead id, draws to the screen.
                GLRenderBuffer* buffer = w[1] >= 1 ? liveBuffer(w[1]) : nullptr;
                if (w[1] == 0 && m_activeBuffer) {
                    bindBuffer(*m_activeBuffer);
                    setViewport(static_cast<float>(m_activeBuffer->width()),
                                static_cast<float>(m_activeBuffer->height()));
                } else if (buffer) {
                    m_currentTarget = buffer;
                    bindBuffer(*buffer);
                    setViewport(wordFloat(w[2]), wordFloat(w[3]));
                } else {
                    m_currentTarget = nullptr;
                    bindScreen();
                    setViewport(screenState().width, screenState().height);
                }
                // Another target's clips may have narrowed the scissor.
                applyScissor();
                break;
            }
            case RenderResizeBuffer:
                if (GLRenderBuffer* buffer = liveBuffer(w[1])) {
                    // A target made or drawn again has no clips open.
                    m_clips->forget(buffer);
                    // Both sizes are truncated and clamped from their float words.
                    buffer->resize(truncated(wordFloat(w[2])), truncated(wordFloat(w[3])));
                    // The first size binds the buffer's framebuffer: draws stay where they were.
                    if (m_boundBuffer) {
                        bindBuffer(*m_boundBuffer);
                    } else {
                        bindScreen();
                    }
                }
                break;
            case RenderScissorOn: {
                const float height =
                    m_boundBuffer ? static_cast<float>(m_boundBuffer->height()) : m_viewportHeight;
                m_scissorOn = true;
                // The second word is measured from the top and added to the target's height to get
                // GL's bottom-based y: height 600 and a word of -200 give 400.
                m_scissorBox = {truncated(wordFloat(w[1])), truncated(height + wordFloat(w[2])),
                                truncated(wordFloat(w[3])), truncated(wordFloat(w[4]))};
                applyScissor();
                break;
            }
            case RenderScissorOff:
                m_scissorOn = false;
                applyScissor();
                break;
            case RenderStencilOn:
                // Clips by coverage need no stencil: one about to start turns none on, and a target
                // drawn again under such clips alone leaves it off.
                if (!m_clips->hasStencilClip(m_boundBuffer) &&
                    (m_clips->clipsDraws(m_boundBuffer) || coverageClipFollows(words, at, used, offset))) {
                    // When only the look-ahead matched, the stencil-only clear that comes next is
                    // skipped as well.
                    m_skipStencilClear = !m_clips->clipsDraws(m_boundBuffer);
                    break;
                }
                if (m_boundBuffer && !m_boundBuffer->hasStencil()) {
                    m_boundBuffer->attachStencil();
                    bindBuffer(*m_boundBuffer);
                }
                gl.enable(GL_STENCIL_TEST);
                m_stencilOn = true;
                // Another target's masks may have changed the reference since this one's last.
                gl.stencilFunc(GL_EQUAL, m_stencilRefs[m_boundBuffer], 0xFF);
                break;
            case RenderStencilOff:
                // Ends the outermost clip, unless it comes with a new target.
                if (!startsNewTarget(words, at, used)) {
                    // -1 tells popClip not to draw a stencil decrement.
                    popClip(-1, offset);
                }
                gl.disable(GL_STENCIL_TEST);
                m_stencilOn = false;
                break;
            case RenderPushMask:
                pushClip(offset);
                // Each mask is one quad of six indices, consumed whether it became a coverage or a
                // stencil clip.
                offset += 6;
                break;
            case RenderPopMask:
                popClip(w[1], offset);
                offset += 6;
                break;
            case RenderClearBuffers: {
                // Only the stencil-only clear that the coverage look-ahead marked is skipped, and
                // only once.
                if (m_skipStencilClear && !w[1] && !w[2] && w[3]) {
                    m_skipStencilClear = false;
                    break;
                }
                GLbitfield mask = 0;
                mask |= w[1] ? GL_COLOR_BUFFER_BIT : 0;
                mask |= w[2] ? GL_DEPTH_BUFFER_BIT : 0;
                mask |= w[3] ? GL_STENCIL_BUFFER_BIT : 0;
                if (mask & GL_STENCIL_BUFFER_BIT) {
                    // A stencil clear writes only the bits the stencil mask allows, so the mask is
                    // opened fully first.
                    gl.clearStencil(0);
                    gl.stencilMask(0xFF);
                }
                gl.clear(mask);
                break;
            }
            case RenderUploadVertices: {
                const size_t from = static_cast<size_t>(w[1]);
                const size_t to = static_cast<size_t>(w[2]);
                // An out-of-range command leaves the range empty, so opaque-white checks and clip
                // corners then fail.
                if (from <= to && to <= kVertexFloats) {
                    // The buffer already holds the range where the array does: the draws that
                    // follow read from its start.
                    m_vertexBase = from * sizeof(float);
                    // Only the bound program is pointed again here; other programs get the new
                    // base when useProgram switches to them.
                    if (m_currentProgram) {
                        pointAttributes(*m_currentProgram);
                    }
                    m_rangeFrom = from;
                    m_rangeFloats = to - from;
                } else {
                    m_rangeFrom = 0;
                    m_rangeFloats = 0;
                }
                m_rangeOpaqueWhite.reset();
                // Draw offsets count from the start of the newly uploaded range.
                offset = 0;
                break;
            }
            case RenderDrawBuffer:
                if (GLRenderBuffer* buffer = liveBuffer(w[1])) {
                    queueDraw(buffer->texture(), w[2], offset);
                }
                offset += static_cast<size_t>(w[2]) * 3;
                break;
            case RenderDrawFiltered:
                // -1 sizes keep the filter from learning a texture size for an atlas or bitmap
                // texture.
                drawFiltered(getTexture(w[1]), DisplayTables::filter(w[3]), w[2], offset, -1, -1);
                offset += static_cast<size_t>(w[2]) * 3;
                break;
            case RenderDrawBufferFiltered:
                if (GLRenderBuffer* buffer = liveBuffer(w[1])) {
                    drawFiltered(buffer->texture(), DisplayTables::filter(w[3]), w[2], offset,
                                 static_cast<float>(buffer->width()), static_cast<float>(buffer->height()));
                }
                offset += static_cast<size_t>(w[2]) * 3;
                break;
            case RenderDrawText:
            case RenderDrawTextFiltered: {
                DisplayNode* node = DisplayTables::node(w[1]);
                if (!node || node->renderKind() != RenderKindText) {
                    // A missing or non-text node is logged; the offset still advances below.
                    logMessage(LogError, "%s%d", "draw text id error = ", w[1]);
                } else if (auto* text = static_cast<TextNode*>(node); text->hasRaster()) {
                    WebGLTexture* texture = textureOf(text->texture());
                    if (id == RenderDrawText) {
                        queueDraw(texture, w[2], offset);
                    } else {
                        drawFiltered(texture, DisplayTables::filter(w[3]), w[2], offset, -1, -1);
                    }
                }
                offset += static_cast<size_t>(w[2]) * 3;
                break;
            }
            case RenderDrawGraphics:
            case RenderDrawGraphicsFiltered: {
                // Graphics nodes are resolved through the display list rather than the shared
                // tables.
                GraphicsNode* graphics = m_list.graphicsTarget(w[1]);
                if (!graphics) {
                    logMessage(LogError, "%s%d", "draw graphic id error = ", w[1]);
                } else if (graphics->hasRaster()) {
                    WebGLTexture* texture = textureOf(graphics->texture());
                    if (id == RenderDrawGraphics) {
                        queueDraw(texture, w[2], offset);
                    } else {
                        drawFiltered(texture, DisplayTables::filter(w[3]), w[2], offset, -1, -1);
                    }
                }
                offset += static_cast<size_t>(w[2]) * 3;
                break;
            }
            case RenderIndexMode:
                // The local copy steers the index uploads below; the member feeds
                // drawIsOpaqueWhite.
                customIndices = w[1] == 1;
                m_customIndices = customIndices;
                break;
            case RenderUploadIndices: {
                const size_t from = static_cast<size_t>(w[1]);
                const size_t to = static_cast<size_t>(w[2]);
                m_indexRangeFrom = from;
                // Recorded indices go up as they are, from the slice start; m_quadIndicesIntact is
                // cleared whether or not the slice was in range.
                if (customIndices) {
                    if (from <= to && to <= kIndexCount) {
                        gl.bufferDataRaw(GL_ELEMENT_ARRAY_BUFFER,
                                         static_cast<GLsizeiptr>((to - from) * sizeof(uint16_t)), indices + from,
                                         GL_DYNAMIC_DRAW);
                    }
                    m_quadIndicesIntact = false;
                } else {
                    uploadQuadIndices();
                }
                offset = 0;
                break;
            }
            case RenderSmoothing:
                // Both minification and magnification use the chosen filter, and the texture keeps
                // the flag for drawQuadsAsPoints; the bind happens on unit 0, where every draw
                // leaves the active unit.
                if (WebGLTexture* texture = getTexture(w[1])) {
                    const GLint filter = w[2] == 1 ? GL_LINEAR : GL_NEAREST;
                    texture->setSmoothing(w[2] == 1);
                    gl.bindTexture(GL_TEXTURE_2D, texture);
                    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                }
                break;
            default:
                break;
        }
    }
    // The last queued draw has no later command to flush it.
    drawQueued();
}

}  // namespace tavix
