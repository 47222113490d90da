// The mirror against real GL: what it records is what glGet reports, across context switches.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>

#include "oskit/gl/OffscreenTarget.h"
#include "runtime/render/gl/DrawingBufferProgram.h"
#include "runtime/render/gl/GLState.h"
#include "tests/runtime/render/gl/HeadlessGL.h"

namespace tavix::test {
namespace {

// Reads one integer of the current context's GL state. The value starts at 0, so a query GL
// rejects reads as 0, and its error is left for the glGetError check at the end of
// expectGLMatches.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Compares GL's state with the mirror's record. Texture units are compared over the units the
// mirror used, attribute pointers where the attribute is enabled; an attribute held disabled for
// want of a buffer is disabled in GL.
void expectGLMatches(const GLState& s) {
    // GL reports object names as GLint, so each is cast to GLuint to compare with the mirror's
    // unsigned record.
    EXPECT_EQ(GLuint(integer(GL_ARRAY_BUFFER_BINDING)), s.arrayBuffer);
    EXPECT_EQ(GLuint(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)), s.elementArrayBuffer);
    EXPECT_EQ(GLuint(integer(GL_FRAMEBUFFER_BINDING)), s.framebuffer);
    EXPECT_EQ(GLuint(integer(GL_RENDERBUFFER_BINDING)), s.renderbuffer);
    EXPECT_EQ(GLuint(integer(GL_CURRENT_PROGRAM)), s.program);
    // Each of these nine capabilities is queried directly with glIsEnabled and compared with the
    // mirror's capability(). The enum value in the message names the one that differs.
    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL,
                       GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        EXPECT_EQ(glIsEnabled(cap) == GL_TRUE, s.capability(cap)) << "capability " << cap;
    }
    EXPECT_EQ(GLenum(integer(GL_BLEND_SRC_RGB)), s.blendSrcRGB);
    EXPECT_EQ(GLenum(integer(GL_BLEND_SRC_ALPHA)), s.blendSrcAlpha);
    EXPECT_EQ(GLenum(integer(GL_BLEND_DST_RGB)), s.blendDstRGB);
    EXPECT_EQ(GLenum(integer(GL_BLEND_DST_ALPHA)), s.blendDstAlpha);
    EXPECT_EQ(GLenum(integer(GL_BLEND_EQUATION_RGB)), s.blendEquationRGB);
    EXPECT_EQ(GLenum(integer(GL_BLEND_EQUATION_ALPHA)), s.blendEquationAlpha);
    EXPECT_EQ(integer(GL_STENCIL_CLEAR_VALUE), s.clearStencilValue);
    // Starts at -1, a depth GL never reports because it clamps clear depths to [0, 1]. A query
    // that wrote nothing therefore cannot match by chance.
    GLfloat depthClear = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
    EXPECT_EQ(depthClear, s.clearDepthValue);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask == GL_TRUE, s.depthMaskValue);
    // Pairs a stencil query with the value the mirror holds for it. References are cast to GLuint
    // and recorded masks are cut to their low 8 bits, so all fourteen rows share one type and one
    // comparison.
    struct Pair {
        GLenum name;
        GLuint recorded;
    };
    for (const Pair& p :
         {Pair{GL_STENCIL_FUNC, s.stencilFuncFront}, Pair{GL_STENCIL_BACK_FUNC, s.stencilFuncBack},
          Pair{GL_STENCIL_REF, GLuint(s.stencilRefFront)},
          Pair{GL_STENCIL_BACK_REF, GLuint(s.stencilRefBack)},
          Pair{GL_STENCIL_VALUE_MASK, s.stencilValueMaskFront & 0xFF},
          Pair{GL_STENCIL_BACK_VALUE_MASK, s.stencilValueMaskBack & 0xFF},
          Pair{GL_STENCIL_WRITEMASK, s.stencilWriteMaskFront & 0xFF},
          Pair{GL_STENCIL_BACK_WRITEMASK, s.stencilWriteMaskBack & 0xFF},
          Pair{GL_STENCIL_FAIL, s.stencilFailFront}, Pair{GL_STENCIL_BACK_FAIL, s.stencilFailBack},
          Pair{GL_STENCIL_PASS_DEPTH_FAIL, s.stencilDepthFailFront},
          Pair{GL_STENCIL_BACK_PASS_DEPTH_FAIL, s.stencilDepthFailBack},
          Pair{GL_STENCIL_PASS_DEPTH_PASS, s.stencilPassFront},
          Pair{GL_STENCIL_BACK_PASS_DEPTH_PASS, s.stencilPassBack}}) {
        // Masks compare in the 8 stencil bits the config has.
        GLuint value = GLuint(integer(p.name));
        // Reported masks are cut to the low 8 bits, as the recorded ones were. A recorded
        // 0xFFFFFFFF and a reported 0xFF then both compare as 0xFF, and a recorded 0x3C compares
        // as 0x3C.
        bool isMask = p.name == GL_STENCIL_VALUE_MASK || p.name == GL_STENCIL_BACK_VALUE_MASK ||
                      p.name == GL_STENCIL_WRITEMASK || p.name == GL_STENCIL_BACK_WRITEMASK;
        EXPECT_EQ(isMask ? value & 0xFF : value, p.recorded) << "stencil value " << std::hex << p.name;
    }
    // The colour clear and colour mask are compared as whole four-element arrays, so one differing
    // channel fails the check.
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, s.clearColorValue);
    std::array<GLboolean, 4> mask{};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    EXPECT_EQ(mask, s.colorMaskValue);
    std::array<GLint, 4> box{};
    // A box with a negative width or height is skipped. GL refuses such a box and keeps an earlier
    // one, which the record no longer holds. The same array is reused for the viewport below.
    if (s.scissorBox[2] >= 0 && s.scissorBox[3] >= 0) {
        glGetIntegerv(GL_SCISSOR_BOX, box.data());
        EXPECT_EQ(box, s.scissorBox);
    }
    if (s.viewportBox[2] >= 0 && s.viewportBox[3] >= 0) {
        glGetIntegerv(GL_VIEWPORT, box.data());
        EXPECT_EQ(box, s.viewportBox);
    }
    EXPECT_EQ(GLenum(integer(GL_CULL_FACE_MODE)), s.cullFaceMode);
    EXPECT_EQ(GLenum(integer(GL_FRONT_FACE)), s.frontFaceMode);
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), s.packAlignment);
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), s.unpackAlignment);

    // The mirror keeps the active unit as an index from 0, while GL reports it as GL_TEXTURE0 plus
    // that index. For example, unit 2 is reported as GL_TEXTURE2.
    EXPECT_EQ(GLuint(integer(GL_ACTIVE_TEXTURE)), GL_TEXTURE0 + s.activeUnit);
    // Only units below unitsInUse are walked. Making each one active to query it changes GL's
    // active unit without the mirror knowing.
    for (uint32_t unit = 0; unit < s.unitsInUse; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), s.units[unit].texture2D) << "unit " << unit;
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_CUBE_MAP)), s.units[unit].textureCubeMap) << "unit " << unit;
    }
    // Puts back the active unit the record holds, so GL and the mirror agree again for the
    // caller's next calls.
    glActiveTexture(GL_TEXTURE0 + s.activeUnit);

    // GL should report an attribute enabled only when the record has it enabled and not held
    // disabled. Pointer fields are compared only for attributes GL has enabled.
    for (int i = 0; i < s.vertexAttribCount(); ++i) {
        const VertexAttribState& a = s.vertexAttribs[i];
        GLint enabled = 0, size = 0, type = 0, normalized = 0, stride = 0, buffer = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled != 0, a.enabled && !a.heldDisabled) << "attribute " << i;
        if (!enabled) {
            continue;
        }
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        EXPECT_EQ(GLuint(buffer), a.buffer) << "attribute " << i;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(size, a.size);
        EXPECT_EQ(GLenum(type), a.type);
        EXPECT_EQ(normalized != 0, a.normalized);
        EXPECT_EQ(stride, a.stride);
        EXPECT_EQ(pointer, a.pointer);
    }
    // Ends with no GL error pending. This also catches an error raised by calls made through the
    // mirror before this check.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Changes most of the record through the layer; `variant` picks one of two distinct settings.
void setThroughMirror(int variant, GLuint program, GLuint texture, GLuint buffer, GLuint framebuffer,
                      GLuint renderbuffer) {
    // Only variant 1 picks the first setting. Any other value, such as the 2 the tests pass, picks
    // the second.
    bool one = variant == 1;
    GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
    // The element buffer is the same buffer in variant 1 and unbound in the other, so the two
    // records differ here.
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, one ? buffer : 0);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // The texture goes onto unit 3 or 1, and another unit is then made active. The record thus
    // holds a binding on a unit that is not active, and the unit walk must reach it.
    GLState::activeTexture(one ? GL_TEXTURE3 : GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::activeTexture(one ? GL_TEXTURE2 : GL_TEXTURE0);
    GLState::useProgram(program);
    // Scissor is enabled in both variants. Variant 2 disables it again right after, while variant
    // 1 disables dither instead, so each record holds both an enable and a disable.
    GLState::enable(one ? GL_BLEND : GL_DEPTH_TEST);
    GLState::enable(GL_SCISSOR_TEST);
    GLState::disable(one ? GL_DITHER : GL_SCISSOR_TEST);
    GLState::blendFuncSeparate(GL_SRC_ALPHA, one ? GL_ONE : GL_DST_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Only one face's stencil function changes, so front and back differ. Variant 1 sets the front
    // to GL_EQUAL ref 3; the other sets the back to GL_EQUAL ref 5. Both use mask 0x0F.
    GLState::stencilFuncSeparate(one ? GL_FRONT : GL_BACK, GL_EQUAL, one ? 3 : 5, 0x0F);
    GLState::stencilMaskSeparate(one ? GL_BACK : GL_FRONT_AND_BACK, 0x3C);
    GLState::stencilOp(GL_KEEP, one ? GL_INCR : GL_DECR, GL_REPLACE);
    GLState::clearColor(one ? 0.25f : 0.5f, 0, 1, 0.75f);
    GLState::blendEquationSeparate(one ? GL_FUNC_SUBTRACT : GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT);
    GLState::clearDepthf(one ? 0.25f : 0.75f);
    GLState::clearStencil(one ? 2 : 7);
    GLState::depthMask(one ? GL_FALSE : GL_TRUE);
    GLState::colorMask(1, one, 1, !one);
    GLState::scissor(1, 2, one ? 30 : 40, 20);
    GLState::viewport(0, 0, one ? 64 : 32, 48);
    GLState::cullFace(one ? GL_FRONT : GL_FRONT_AND_BACK);
    GLState::frontFace(one ? GL_CW : GL_CCW);
    GLState::pixelStorei(GL_PACK_ALIGNMENT, one ? 1 : 8);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, one ? 2 : 4);
    // The pointer is taken with whatever array buffer was bound above. The first test passes 0 for
    // variant 2, so that attribute is enabled with no buffer behind it.
    GLState::enableVertexAttribArray(one ? 0 : 1);
    GLState::vertexAttribPointer(one ? 0 : 1, one ? 2 : 3, GL_FLOAT, !one, 16,
                                 reinterpret_cast<void*>(one ? 8 : 4));
}

// A linked program with `a_position` at attribute 0 and `a_color` at 1; 0 when it does not link.
GLuint linkedProgram(const char* vertexSource, const char* fragmentSource) {
    // Each shader is deleted right after it is attached; GL keeps an attached shader alive until
    // the program is deleted. Compile status is not checked, so a failed compile shows up as a
    // failed link.
    GLuint program = GLState::createProgram();
    for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertexSource},
                                std::pair{GLenum(GL_FRAGMENT_SHADER), fragmentSource}}) {
        GLuint shader = GLState::createShader(type);
        GLState::shaderSource(shader, source);
        GLState::compileShader(shader);
        GLState::attachShader(program, shader);
        GLState::deleteShader(shader);
    }
    // Attribute locations take effect at link time, so they are bound before linkProgram.
    GLState::bindAttribLocation(program, 0, "a_position");
    GLState::bindAttribLocation(program, 1, "a_color");
    GLState::linkProgram(program);
    GLint linked = 0;
    GLState::getProgramiv(program, GL_LINK_STATUS, &linked);
    // The program is deleted through the mirror before 0 is returned; callers assert against 0.
    if (!linked) {
        GLState::deleteProgram(program);
        return 0;
    }
    return program;
}

using GLStateOnGL = HeadlessGL;

TEST_F(GLStateOnGL, SwitchOnOnePlatformContextLeavesGLAsTheMirrorSays) {
    GLState first;
    first.initVertexAttribs();
    // Made current without re-applying, so no GL call is issued for this switch.
    GLState::makeCurrent(&first, false);
    // Held in a unique_ptr so it can be destroyed at the end while first is current again.
    auto program = std::make_unique<DrawingBufferProgram>();
    ASSERT_TRUE(program->create());
    GLuint texture = GLState::genTexture();
    GLuint otherTexture = GLState::genTexture();
    GLuint buffer = GLState::genBuffer();
    // Real targets with stencil bits: GL reports stencil references clamped to them.
    oskit::gl::OffscreenTarget target(8, 8);
    oskit::gl::OffscreenTarget otherTarget(8, 8);
    GLuint renderbuffer = GLState::genRenderbuffer();
    // Variant 1 is set through first's mirror, and GL must then match first's record.
    setThroughMirror(1, program->program(), texture, buffer, target.framebuffer(), renderbuffer);
    expectGLMatches(first);

    GLState second;
    second.initVertexAttribs();
    // This is the same platform context, so GL still holds first's variant 1 settings. Re-applying
    // must issue second's defaults over them, and the next check verifies that before anything is
    // set.
    GLState::makeCurrent(&second, true);
    expectGLMatches(second);
    // Variant 2 passes program 0, array buffer 0 and renderbuffer 0, so switching back must rebind
    // first's objects.
    setThroughMirror(2, 0, otherTexture, 0, otherTarget.framebuffer(), 0);
    expectGLMatches(second);

    // Switching back and forth once more: each re-applying switch must restore the whole record of
    // the state it goes to.
    GLState::makeCurrent(&first, true);
    expectGLMatches(first);
    GLState::makeCurrent(&second, true);
    expectGLMatches(second);

    // Deletions go through first, the state that was current when the objects were made.
    GLState::makeCurrent(&first, true);
    program.reset();
    for (GLuint name : {texture, otherTexture}) {
        GLState::deleteTexture(name);
    }
    GLState::deleteBuffer(buffer);
    GLState::deleteRenderbuffer(renderbuffer);
    // Leaves no state current for the next test.
    GLState::makeCurrent(nullptr, false);
}

// Two states on one platform context: the first sets its pointers and unbinds the array buffer,
// the second points the same attributes elsewhere; back on the first, each attribute reads its own
// buffer again and the quad is drawn in the colour the first one gave it.
TEST_F(GLStateOnGL, SwitchBackDrawsFromTheBuffersThePointersWereSetWith) {
    GLState first;
    first.initVertexAttribs();
    GLState::makeCurrent(&first, false);
    oskit::gl::OffscreenTarget target(8, 8);
    GLuint program = linkedProgram(
        "attribute vec2 a_position; attribute vec4 a_color; varying vec4 v_color;"
        "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_color = a_color; }",
        "precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }");
    ASSERT_NE(program, 0u);

    // Positions behind 16 bytes of padding, so the offset matters; one green per vertex.
    const GLfloat positions[] = {0, 0, 0, 0, -1, -1, 1, -1, -1, 1, 1, 1};
    // Four RGBA greens, one per vertex, read from offset 0.
    const GLfloat colors[] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    // When second reads this buffer, attribute 0 at offset 0 takes the eight 5s and puts all four
    // vertices at (5, 5), outside clip space. Attribute 1 at offset 32 skips those 8 floats and
    // reads red. A draw from this buffer cannot leave the pixel green.
    const GLfloat elsewhere[] = {5, 5, 5, 5, 5, 5, 5, 5, 1, 0, 0, 1, 1, 0, 0, 1};
    GLuint positionBuffer = GLState::genBuffer();
    GLuint colorBuffer = GLState::genBuffer();
    GLuint otherBuffer = GLState::genBuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    GLState::viewport(0, 0, 8, 8);
    GLState::useProgram(program);
    GLState::bindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof positions, positions, GL_STATIC_DRAW);
    GLState::enableVertexAttribArray(0);
    // Offset 16 skips the four leading zeros. The pairs that follow stretch the strip over the
    // whole viewport.
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(16));
    GLState::bindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof colors, colors, GL_STATIC_DRAW);
    GLState::enableVertexAttribArray(1);
    GLState::vertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    // GL keeps each pointer tied to the buffer bound when it was set, so both attributes still
    // read their own buffers with none bound.
    GLState::bindBuffer(GL_ARRAY_BUFFER, 0);

    GLState second;
    second.initVertexAttribs();
    GLState::makeCurrent(&second, true);
    // On the shared platform context these pointers replace first's in GL. Only re-applying first
    // can bring first's pointers back.
    GLState::bindBuffer(GL_ARRAY_BUFFER, otherBuffer);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof elsewhere, elsewhere, GL_STATIC_DRAW);
    GLState::enableVertexAttribArray(0);
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    GLState::enableVertexAttribArray(1);
    GLState::vertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(32));
    // An attribute whose buffer is deleted while its state is current.
    GLuint doomed = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, doomed);
    GLState::enableVertexAttribArray(2);
    GLState::vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Deleted while bound to attribute 2 of the current state.
    GLState::deleteBuffer(doomed);
    expectGLMatches(second);

    GLState::makeCurrent(&first, true);
    expectGLMatches(first);
    // Queried from GL directly: each attribute of first must be bound to the buffer it was set
    // with, not to otherBuffer and not to 0.
    for (auto [index, buffer] : {std::pair{0, positionBuffer}, std::pair{1, colorBuffer}}) {
        GLint bound = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
        // Drawing with a pointer that lost its buffer would read this process's memory.
        ASSERT_EQ(GLuint(bound), buffer) << "attribute " << index;
    }
    GLState::clearColor(0, 0, 0, 0);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    // Four vertices drawn as a strip cover the 8x8 target. Pixel (4, 4) lies inside it and must
    // carry the green from colorBuffer.
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::array<GLubyte, 4> pixel{};
    GLState::readPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_TRUE(colorNear(pixel, {0, 255, 0, 255}));

    GLState::makeCurrent(&second, true);
    // Attribute 2 of second is enabled in the record, but its buffer is gone. Switching to second
    // therefore keeps it held disabled in GL, which expectGLMatches then checks.
    EXPECT_TRUE(second.vertexAttribs[2].heldDisabled);
    expectGLMatches(second);

    GLState::makeCurrent(&first, true);
    GLState::deleteProgram(program);
    for (GLuint name : {positionBuffer, colorBuffer, otherBuffer}) {
        GLState::deleteBuffer(name);
    }
    GLState::makeCurrent(nullptr, false);
}

// Buffers deleted while another state of the group is current leave the first state's record
// too: switching back binds neither the dead names nor the new buffers GL has since handed them to.
// The attribute that read one stays disabled, so the draw reads nothing; a state of another group,
// where the same number names another buffer, keeps it.
TEST_F(GLStateOnGL, BufferDeletedUnderAnotherStateOfTheGroupIsNotBoundBySwitchingBack) {
    GLState first;
    first.initVertexAttribs();
    GLState::makeCurrent(&first, false);
    oskit::gl::OffscreenTarget target(8, 8);
    GLuint program =
        linkedProgram("attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }",
                      "precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }");
    ASSERT_NE(program, 0u);
    // Four corners drawn as a strip, covering the whole viewport.
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLushort indices[] = {0, 1, 2, 3};
    GLState::bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    GLState::viewport(0, 0, 8, 8);
    GLState::useProgram(program);
    const GLuint positions = GLState::genBuffer();
    const GLuint elements = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, positions);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    GLState::enableVertexAttribArray(0);
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    // A state of another share group. Its arrayBuffer is set straight on the record, not through
    // GL, to the same number as positions.
    GLState stranger(std::make_shared<GLShareGroup>());
    stranger.arrayBuffer = positions;

    GLState second;
    second.initVertexAttribs();
    GLState::makeCurrent(&second, true);
    // Both buffers are deleted through second while first's record still names them as bound and
    // as attribute 0's buffer.
    GLState::deleteBuffer(positions);
    GLState::deleteBuffer(elements);
    // New buffers with a drawable quad, likely under the freed names.
    GLuint fresh[2] = {GLState::genBuffer(), GLState::genBuffer()};
    for (GLuint name : fresh) {
        GLState::bindBuffer(GL_ARRAY_BUFFER, name);
        GLState::bufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    }
    // second ends with no array buffer bound.
    GLState::bindBuffer(GL_ARRAY_BUFFER, 0);

    GLState::makeCurrent(&first, true);
    // Switching back cleared every place where first's record held the deleted names. Attribute 0,
    // left without a buffer, is held disabled.
    EXPECT_EQ(first.arrayBuffer, 0u);
    EXPECT_EQ(first.elementArrayBuffer, 0u);
    EXPECT_EQ(first.vertexAttribs[0].buffer, 0u);
    EXPECT_TRUE(first.vertexAttribs[0].heldDisabled);
    expectGLMatches(first);
    // The deletion reached only the states of first's group.
    EXPECT_EQ(stranger.arrayBuffer, positions) << "another group's buffer of that number";
    GLState::clearColor(0, 0, 0, 0);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    // With attribute 0 disabled, every vertex takes the same constant value. The strip then has no
    // area, and the target stays at its cleared black.
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::array<GLubyte, 4> pixel{};
    GLState::readPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<GLubyte, 4>{0, 0, 0, 0})) << "nothing drawn from another buffer";

    GLState::deleteProgram(program);
    for (GLuint name : fresh) {
        GLState::deleteBuffer(name);
    }
    GLState::makeCurrent(nullptr, false);
}

// Textures, framebuffers and renderbuffers deleted while another state of the group is current
// leave the first state's units and bindings as buffers do: switching back binds none of the dead
// names, and the clear that follows reaches no framebuffer GL has since handed one of them to.
TEST_F(GLStateOnGL, ObjectsDeletedUnderAnotherStateOfTheGroupAreNotBoundBySwitchingBack) {
    GLState first;
    first.initVertexAttribs();
    GLState::makeCurrent(&first, false);
    oskit::gl::OffscreenTarget target(8, 8);
    // Allocates a 4x4 RGBA texture with no data, attaches it as the colour of a new framebuffer,
    // and leaves both bound.
    const auto colorFramebuffer = [](GLuint texture) {
        GLState::bindTexture(GL_TEXTURE_2D, texture);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const GLuint framebuffer = GLState::genFramebuffer();
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        return framebuffer;
    };
    // textures[0] becomes the colour of framebuffer, bound on unit 0, and textures[1] is bound on
    // unit 1.
    const GLuint textures[] = {GLState::genTexture(), GLState::genTexture()};
    const GLuint framebuffer = colorFramebuffer(textures[0]);
    const GLuint renderbuffer = GLState::genRenderbuffer();
    GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, textures[1]);
    GLState::activeTexture(GL_TEXTURE0);

    GLState second;
    second.initVertexAttribs();
    GLState::makeCurrent(&second, true);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    // Deleted through second while first's record still holds them as bound.
    GLState::deleteFramebuffer(framebuffer);
    GLState::deleteRenderbuffer(renderbuffer);
    for (GLuint name : textures) {
        GLState::deleteTexture(name);
    }
    // New objects, likely under the freed names; the fresh framebuffer's texture stays clear.
    const GLuint freshTexture = GLState::genTexture();
    // colorFramebuffer leaves the fresh framebuffer bound, so the clear below writes zeros into
    // freshTexture. Those zeros are what the final read expects.
    const GLuint freshFramebuffer = colorFramebuffer(freshTexture);
    GLState::clearColor(0, 0, 0, 0);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    const GLuint freshRenderbuffer = GLState::genRenderbuffer();
    // second ends on the target framebuffer with no texture on unit 0.
    GLState::bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    GLState::bindTexture(GL_TEXTURE_2D, 0);

    GLState::makeCurrent(&first, true);
    // Switching back dropped the deleted names from first's bindings and from both units.
    EXPECT_EQ(first.framebuffer, 0u);
    EXPECT_EQ(first.renderbuffer, 0u);
    EXPECT_EQ(first.units[0].texture2D, 0u);
    EXPECT_EQ(first.units[1].texture2D, 0u);
    expectGLMatches(first);
    // Checked in GL directly: neither unit still holds its old number, which freshTexture may now
    // carry.
    for (GLuint unit : {0u, 1u}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_NE(GLuint(integer(GL_TEXTURE_BINDING_2D)), textures[unit]) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    // A green clear with first current. Had switching back bound the old framebuffer number,
    // possibly now freshFramebuffer, the green would land in freshTexture.
    GLState::clearColor(0, 1, 0, 1);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    glGetError();  // framebuffer 0 may be incomplete here
    GLState::bindFramebuffer(GL_FRAMEBUFFER, freshFramebuffer);
    // Starts at ones, so a read that writes nothing cannot pass as zeros.
    std::array<GLubyte, 4> pixel{1, 1, 1, 1};
    GLState::readPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<GLubyte, 4>{0, 0, 0, 0})) << "nothing cleared into another framebuffer";

    GLState::deleteFramebuffer(freshFramebuffer);
    GLState::deleteRenderbuffer(freshRenderbuffer);
    GLState::deleteTexture(freshTexture);
    GLState::makeCurrent(nullptr, false);
}

TEST_F(GLStateOnGL, SharedContextsKeepTheirOwnStateAndShareObjects) {
    GLState rootState;
    rootState.initVertexAttribs();
    GLState::makeCurrent(&rootState, false);
    // The texture, blend and viewport are set on the fixture's context through rootState.
    GLuint texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::enable(GL_BLEND);
    GLState::viewport(0, 0, 10, 10);

    // A second platform context built from the fixture's display and context, then made current.
    oskit::gl::Context child(display, context.get());
    child.makeCurrent();
    GLState childState;
    childState.initVertexAttribs();
    // Separate platform contexts keep their own GL state: nothing is re-applied.
    GLState::makeCurrent(&childState, false);
    // The child's GL starts at values that match a new record.
    expectGLMatches(childState);
    // The texture made on the root context is known on the child, so object names are shared.
    EXPECT_TRUE(glIsTexture(texture));
    // Unit 1 and the stencil test change only in the child context's GL.
    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    GLState::enable(GL_STENCIL_TEST);
    expectGLMatches(childState);

    // The platform context is switched first, then the mirror, without re-applying.
    context->makeCurrent();
    GLState::makeCurrent(&rootState, false);
    // rootState still matches GL because the child's changes went to the child context.
    expectGLMatches(rootState);
    // Unit 0 of rootState still holds the texture; the child bound it only on its own unit 1.
    EXPECT_EQ(GLState::getBoundTexture(0, GL_TEXTURE_2D), texture);
    GLState::deleteTexture(texture);
    GLState::makeCurrent(nullptr, false);
}

TEST_F(GLStateOnGL, ActiveVariablesAndInfoLogsComeFromGL) {
    GLState state;
    GLState::makeCurrent(&state, false);
    DrawingBufferProgram program;
    ASSERT_TRUE(program.create());
    ActiveVariable attrib;
    // Attribute order is up to the GL implementation, so index 0 may be either of the program's
    // two attributes.
    ASSERT_TRUE(GLState::getActiveAttrib(program.program(), 0, attrib));
    EXPECT_TRUE(attrib.name == "a_position" || attrib.name == "a_coord") << attrib.name;
    EXPECT_EQ(attrib.size, 1);
    ActiveVariable uniform;
    ASSERT_TRUE(GLState::getActiveUniform(program.program(), 0, uniform));
    EXPECT_EQ(uniform.name, "texture");
    EXPECT_EQ(GLenum(uniform.type), GLenum(GL_SAMPLER_2D));
    // Index 7 is past the program's uniforms, so the call returns false and empties the name. The
    // following glGetError clears the error GL raises for the index.
    EXPECT_FALSE(GLState::getActiveUniform(program.program(), 7, uniform));
    EXPECT_EQ(uniform.name, "");
    glGetError();

    GLuint shader = GLState::createShader(GL_FRAGMENT_SHADER);
    // Calls a function that is never declared, so compilation fails and the info log is not empty.
    GLState::shaderSource(shader, "void main() { undefined_thing(); }");
    GLState::compileShader(shader);
    std::string log = GLState::getShaderInfoLog(shader);
    EXPECT_FALSE(log.empty());
    // The log holds no NUL, so the terminator GL writes is not kept in the string.
    EXPECT_EQ(log.find('\0'), std::string::npos);
    GLState::deleteShader(shader);
    GLState::makeCurrent(nullptr, false);
}

}  // namespace
}  // namespace tavix::test
