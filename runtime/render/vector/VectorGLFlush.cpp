// VectorGLBackend::flush: the collected calls of a frame turned into GL calls.
#include <algorithm>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/VectorGLBackend.h"

namespace tavix {

namespace {

// Stride of one vertex in bytes; useBuffers doubles it for paired calls, so each attribute steps
// over two vertices.
constexpr GLsizei kVertexStride = sizeof(Vertex);
// Every stencil bit; flush sets GL's stencil mask and function to it and seeds the cached copies
// to match.
constexpr GLuint kAllBits = 0xffffffffu;
// The stencil bits that count a fill's winding when its fringes need the high one.
constexpr GLuint kCountBits = 0x7f;
// Two triangles over corners 0 to 3 that share the edge from 1 to 2; drawQuads repeats the pattern
// with 4 added per quad, so quad 3 gives 14, 13, 12, 13, 14, 15.
constexpr uint16_t kQuadIndices[6] = {2, 1, 0, 1, 2, 3};

}  // namespace

// The cache covers unit 0 only and stays right only while other binds on that unit keep it in
// step, as flush does by binding 0 and setting m_boundTexture to 0.
void VectorGLBackend::bindTextureCached(GLuint name) {
    if (m_boundTexture != name) {
        m_boundTexture = name;
        GLState::bindTexture(GL_TEXTURE_2D, name);
    }
}

// flush seeds m_stencilMask with every bit, so the first 0xff mask of a frame still reaches GL.
void VectorGLBackend::setStencilMask(GLuint mask) {
    if (m_stencilMask != mask) {
        m_stencilMask = mask;
        GLState::stencilMask(mask);
    }
}

// The call is skipped only when all three values match; a change in the reference or the compare
// mask alone still reaches GL.
void VectorGLBackend::setStencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (m_stencilFunc != func || m_stencilRef != ref || m_stencilFuncMask != mask) {
        m_stencilFunc = func;
        m_stencilRef = ref;
        m_stencilFuncMask = mask;
        GLState::stencilFunc(func, ref, mask);
    }
}

// flush fills m_blend with GL_INVALID_ENUM, which no real factor set equals, so the first setBlend
// of a frame always reaches GL.
void VectorGLBackend::setBlend(const std::array<GLenum, 4>& blend) {
    if (m_blend != blend) {
        m_blend = blend;
        GLState::blendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
    }
}

// Returns false when the shader set has no program for the record; callers then skip uploading
// that record.
bool VectorGLBackend::useProgramFor(const FragmentRecord& record) {
    VectorShader* program = m_shaders->forRecord(record);
    if (!program) {
        return false;
    }
    // Uniforms go out only on a switch; flush nulls m_program, so the first record of a frame
    // always switches.
    if (program != m_program) {
        m_program = program;
        GLState::useProgram(program->program());
        const size_t variant = static_cast<size_t>(VectorShaderSet::variantOf(record));
        // m_programSerial is keyed by the record's variant and compared with m_flushSerial, which
        // flush raises each frame, so sampler units, view size and flip go to each variant once
        // per frame.
        if (m_programSerial[variant] != m_flushSerial) {
            m_programSerial[variant] = m_flushSerial;
            // Unit 0 takes the draw's texture and unit 1 the paint, which drawCommand binds on
            // GL_TEXTURE1.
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

// One call's records sit at consecutive offsets: drawFill uses offset for the fans, offset + 1 for
// fringe and cover, offset + 2 for corners or nearest fringes. Image 0 binds texture 0; with no
// program nothing is uploaded or bound.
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
    // A change of base alone still resets every pointer.
    if (m_bufferBase == baseVertex && m_bufferPaired == paired) {
        return;
    }
    // A negative base means the buffers may not be bound: -1 after useClientArrays unbinds them,
    // -2 from flush right after binding.
    if (m_bufferBase < 0) {
        GLState::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    }
    // Pointers start at the call's first vertex, so its indices count from there. Paired, the
    // stride spans two vertices: draw vertex n reads vertex baseVertex + 2n for attributes 0 and 1
    // and baseVertex + 2n + 1 for attribute 2.
    const auto offset = static_cast<uintptr_t>(baseVertex) * sizeof(Vertex);
    const GLsizei stride = paired ? 2 * kVertexStride : kVertexStride;
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(offset + 2 * sizeof(float)));
    if (paired) {
        // All four floats of the second vertex: a rectangle's half sizes take two, a corner
        // patch's edge directions four.
        GLState::vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offset + sizeof(Vertex)));
    }
    // Attribute 2 is enabled only while paired, so unpaired draws do not source it.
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
    // Already on client memory: buffers unbound and pairing off.
    if (m_bufferBase < 0) {
        return;
    }
    if (m_bufferPaired) {
        GLState::disableVertexAttribArray(2);
        m_bufferPaired = false;
    }
    // With both buffers unbound, attribute and index pointers are read as client addresses; base
    // -1 makes the next useBuffers bind the buffers again.
    GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_bufferBase = -1;
}

namespace {

// Widens reach, ordered min x, min y, max x, max y, to take in each corner; a count of 0 leaves it
// unchanged.
void reachCorners(std::array<float, 4>& reach, const Vertex* corners, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        reach[0] = std::min(reach[0], corners[k].x);
        reach[1] = std::min(reach[1], corners[k].y);
        reach[2] = std::max(reach[2], corners[k].x);
        reach[3] = std::max(reach[3], corners[k].y);
    }
}

}  // namespace

void VectorGLBackend::drawQuad(GLuint texture, const Vertex (&corners)[4]) {
    // Only while m_trackQuads is set is the area quads touch gathered into m_quadReach.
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
    // m_quadIndices persists between calls and only grows, up to one draw's worth: with 10 quads
    // built and 40 needed, quads 10 to 39 are appended.
    for (size_t quad = m_quadIndices.size() / 6; quad < most; ++quad) {
        for (uint16_t corner : kQuadIndices) {
            m_quadIndices.push_back(static_cast<uint16_t>(quad * 4 + corner));
        }
    }
    useClientArrays();
    bindTextureCached(texture);
    // Each batch moves the pointers to its first corner, so one index list counting from 0 serves
    // every batch: 20,000 quads draw as 16,384 then 3,616.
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
        // Offsets count indices, turned into bytes by index size: offset 300 with 16-bit indices
        // starts at byte 600.
        const size_t size = m_indexType == GL_UNSIGNED_INT ? 4 : 2;
        GLState::drawElements(
            GL_TRIANGLES, call.fillIndexCount, m_indexType,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(call.fillIndexOffset) * size));
    }
}

// Callers set the stencil function and disable culling so both faces count. Even-odd toggles only
// bit 0, leaving 1 where the fans cover a pixel an odd number of times; nonzero adds 1 for front
// faces and takes 1 for back, writing only the mask's bits.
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

void VectorGLBackend::drawCorners(const Call& call) {
    // No corner patches: program and uniforms stay as they were.
    if (call.cornerIndexCount == 0) {
        return;
    }
    // Corners use the third record and the paired layout; the plain layout is restored after, but
    // the corner record stays in use, so callers drawing more must set theirs again, as drawFill
    // does.
    setUniforms(call.uniformOffset + 2, call.image);
    checkError("fill corners");
    useBuffers(call.baseVertex, true);
    const size_t size = m_indexType == GL_UNSIGNED_INT ? 4 : 2;
    GLState::drawElements(GL_TRIANGLES, call.cornerIndexCount, m_indexType,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(call.cornerIndexOffset) * size));
    useBuffers(call.baseVertex);
}

void VectorGLBackend::drawFill(const Call& call) {
    useBuffers(call.baseVertex);
    GLState::enable(GL_STENCIL_TEST);
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setUniforms(call.uniformOffset, 0);
    checkError("fill simple");
    // The high bit is kept for the fringes of crossing edges.
    const GLuint count = call.nearestFringe ? kCountBits : 0xff;
    countFans(call, count);
    GLState::disable(GL_CULL_FACE);
    drawFans(call);
    GLState::enable(GL_CULL_FACE);
    setStencilMask(0xff);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The anti-aliased fringe where the stencil is still clear, then the cover quad over every
    // pixel the fans reached, which also clears the stencil again.
    if (call.nearestFringe) {
        // Mark 0x80 sets the high bit the fans' count leaves free; the cover pass, testing only
        // count bits, fills just where the fans wound and clears the fringe marks with the rest.
        drawNearestFringes(call, call.uniformOffset + 2, ~kCountBits & 0xff);
        setStencilMask(0xff);
        // drawNearestFringes sends its band records straight to the program, so the cover record
        // is set again.
        setUniforms(call.uniformOffset + 1, call.image);
    } else {
        setUniforms(call.uniformOffset + 1, call.image);
        checkError("fill fill");
        // Fringe only where the fans left the stencil at 0; KEEP leaves it 0, so overlapping
        // fringes each draw there.
        setStencilFunc(GL_EQUAL, 0, 0xff);
        GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawStrip(call);
        // drawCorners leaves the corner record in use, so the cover record is set again.
        if (call.cornerIndexCount > 0) {
            drawCorners(call);
            setUniforms(call.uniformOffset + 1, call.image);
        }
    }
    // Passes where the count bits are nonzero, so a winding of -1 (wrapped to all ones) still
    // fills; ZERO on every outcome clears the stencil under the whole cover for the next call.
    setStencilFunc(GL_NOTEQUAL, 0, count);
    GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    GLState::drawArrays(GL_TRIANGLES, call.triangleOffset, call.triangleCount);
    GLState::disable(GL_STENCIL_TEST);
}

// Where the outlines of a fill's parts meet at a crossing, their fringes reach the same pixels,
// and blending each in full over the others covered such a pixel more than the fill does (a
// pentagram's inner corners came out up to a quarter too dark). A pixel takes the fringe of the
// edge nearest to it, as it would at a corner: the fringes go in bands of distance from their
// edges, nearest first, and the first to reach a pixel marks it. (Blending the parts outside the
// edges together, as they cover parts of the pixel that lie apart, came out further off.)
void VectorGLBackend::drawNearestFringes(const Call& call, int record, GLuint mark) {
    // Distances from the edge in fringe widths; a fringe reaches 1.5 inside its edge.
    static constexpr float kBands[] = {0.125f, 0.25f, 0.375f, 0.5f, 2.0f};
    // A copy, so setting its threshold per band leaves the stored record as it was.
    FragmentRecord band = m_uniforms[static_cast<size_t>(record)];
    if (!useProgramFor(band)) {
        return;
    }
    // Bound here since the records go to the program directly rather than through setUniforms.
    bindTextureCached(call.image != 0 ? textureName(call.image) : 0);
    // The test compares all eight bits while writes touch only mark: a pixel passes only with an
    // empty stencil, so no fringe draws where the fans wound, and the first band to reach a pixel
    // flips its mark and shuts later bands out. The mask is left at mark; callers set 0xff again.
    setStencilFunc(GL_EQUAL, 0, 0xff);
    setStencilMask(mark);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    checkError("nearest fringes");
    // Each pass sets strokeThreshold to the band's reach in fringe widths, nearest band first; the
    // last, 2.0, takes in the rest of each fringe.
    for (float reach : kBands) {
        band.strokeThreshold = reach;
        GLState::uniform4fv(m_program->fragment(), FragmentRecord::kVectors, band.data());
        drawStrip(call);
    }
}

// No stencil: fans and fringe strip with the cover record, then corners with their own.
void VectorGLBackend::drawConvexFill(const Call& call) {
    useBuffers(call.baseVertex);
    setUniforms(call.uniformOffset + 1, call.image);
    checkError("convex fill");
    drawFans(call);
    drawStrip(call);
    drawCorners(call);
}

void VectorGLBackend::drawStroke(const Call& call) {
    useBuffers(call.baseVertex);
    // Without stencil the strip draws once with the first record; where it overlaps itself, pixels
    // blend more than once.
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
    // INCR makes a drawn pixel nonzero, so later strip triangles fail there and each pixel takes
    // the solid middle once.
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    setUniforms(call.uniformOffset + 1, call.image);
    checkError("stroke fill 0");
    drawStrip(call);
    // The first record, drawn only where the solid pass drew nothing.
    setUniforms(call.uniformOffset, call.image);
    setStencilFunc(GL_EQUAL, 0, 0xff);
    GLState::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawStrip(call);
    GLState::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Color off and ZERO on every outcome clear every pixel the strip covers, leaving the stencil
    // empty.
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    GLState::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    checkError("stroke fill 1");
    drawStrip(call);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::disable(GL_STENCIL_TEST);
}

void VectorGLBackend::drawQuadCalls(const Call& call) {
    // Rectangles read paired vertices, half sizes on the second; discs use the plain layout. Both
    // draw the fan index range.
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
        // Bound on unit 1 outside the cache, which tracks unit 0 only; unit 0 is active again
        // before the command draws.
        GLState::activeTexture(GL_TEXTURE1);
        GLState::bindTexture(GL_TEXTURE_2D, textureName(call.key.paint.image));
        GLState::activeTexture(GL_TEXTURE0);
    }
    // A mirrored transform turns a quad round; it is drawn either way.
    GLState::disable(GL_CULL_FACE);
    checkError(call.type == CallText ? "textCmd" : "imageCmd");
    // For text and image calls the image field indexes m_commands; each command draws once and is
    // released, leaving its slot empty.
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

// Draws the six vertices at m_viewQuad from base 0 with a plain texture record of alpha 1 under
// the given blend; the clip code uses it to put the layer and the mask onto the target.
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

void VectorGLBackend::drawCall(const Call& call) {
    // flush handles clip pushes and pops itself; other unlisted types draw nothing.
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
    // An empty frame still resolves a pending clip before the frame is reset.
    if (m_calls.empty()) {
        resolveClip();
        resetFrame();
        return;
    }
    // Layers are made only for frames that used clips, the mask only when an anti-aliased clip was
    // used.
    if (m_clipped) {
        ensureLayer(m_clipLayer);
    }
    if (m_antialiasedClips) {
        ensureLayer(m_clipMask);
    }
    // A new serial makes useProgramFor send sampler, view and flip uniforms to each variant again.
    ++m_flushSerial;
    m_program = nullptr;
    m_flip = flip;
    GLState::enable(GL_CULL_FACE);
    GLState::cullFace(GL_BACK);
    // Flipping Y mirrors every triangle, so the front face swaps to keep culling the same
    // triangles.
    GLState::frontFace(flip ? GL_CCW : GL_CW);
    GLState::enable(GL_BLEND);
    GLState::disable(GL_DEPTH_TEST);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // GL state is set directly, bypassing the caches, which are then set to the same values.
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
    // 32-bit indices go up as they are; otherwise they are narrowed into m_shortIndices.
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
    // Being negative, -2 makes useBuffers(0) set the pointers and the base become 0.
    m_bufferBase = -2;  // bound, pointers not set yet
    useBuffers(0);

    for (size_t index = 0; index < m_calls.size(); ++index) {
        const Call& call = m_calls[index];
        if (call.type == CallPushClip) {
            setBlend(call.blend);
            pushClip(call);
        } else if (call.type == CallPopClip) {
            popClip();
        } else if (call.wholeCanvas) {
            // blendRun gives the length of the run starting here, drawn together; with the loop's
            // own step, index lands on the call after the run, so the count must be at least 1.
            const size_t count = blendRun(index);
            drawWholeCanvas(index, count);
            index += count - 1;
        } else {
            setBlend(call.blend);
            drawCall(call);
        }
        // Drawing while a clip is active marks the layer so the next resolve puts it back inside
        // the clip; push and pop resolve themselves.
        if (call.type != CallPushClip && call.type != CallPopClip && m_clipLayer.active) {
            m_clipLayer.dirty = true;
        }
    }
    // The last open clips reach the target here, then the target is bound again.
    resolveClip();
    if (m_clipLayer.framebuffer) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
    }
    // Unbinds both buffers and turns attribute 2 off before attributes 0 and 1 are disabled.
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
