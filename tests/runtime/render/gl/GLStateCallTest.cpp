// The mirror's records and the calls that reach GL, seen through a recording GL table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/gl/GLState.h"
#include "tests/runtime/render/gl/GLCallRecorder.h"

namespace tavix::test {
namespace {

using Calls = std::vector<std::string>;

// Each test gets a fresh GLState with initialized vertex attributes, made current, and a recorder
// emptied of the calls made while building it. The recorder is declared before state, so it is
// destroyed after it, and any GL call made while the state is torn down still goes through the
// recording table.
class GLStateCalls : public ::testing::Test {
protected:
    // The table-driven tests call this again between rows. The new state replaces the old one, and
    // the recorder is emptied again.
    void SetUp() override {
        state = std::make_unique<GLState>();
        state->initVertexAttribs();
        GLState::makeCurrent(state.get(), false);
        // Throws away the construction-time glGetIntegerv call, so each expected list holds only
        // the test's own calls.
        recorder.take();
    }
    // Makes no state current before the fixture's state member is destroyed.
    void TearDown() override { GLState::makeCurrent(nullptr, false); }

    GLCallRecorder recorder;
    std::unique_ptr<GLState> state;
};

// A texture object that counts its own destruction.
class CountedTexture : public CoreObject {
public:
    // Keeps a reference to the caller's counter, so the counter must outlive the object.
    explicit CountedTexture(int& destroyed) : m_destroyed(destroyed) {}
    ~CountedTexture() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

// Building a GLState queries the texture unit count once, and the recorder answers 8. The
// attribute table stays empty until initVertexAttribs, after which it holds 4 entries, matching
// the recorder's maxVertexAttribs.
TEST_F(GLStateCalls, FreshStateHoldsGLDefaults) {
    // Constructing this state does not make it current; the last check confirms the fixture's
    // state still is.
    GLState fresh;
    EXPECT_EQ(recorder.take(), Calls{glCall("glGetIntegerv", GLenum(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS))});
    EXPECT_EQ(fresh.unitCount(), 8);
    EXPECT_EQ(fresh.vertexAttribCount(), 0);
    fresh.initVertexAttribs();
    ASSERT_EQ(fresh.vertexAttribCount(), 4);
    for (const VertexAttribState& a : fresh.vertexAttribs) {
        EXPECT_FALSE(a.enabled);
        EXPECT_EQ(a.size, 4);
        EXPECT_EQ(a.type, GLenum(GL_FLOAT));
        EXPECT_FALSE(a.normalized);
        EXPECT_EQ(a.stride, 0);
        EXPECT_EQ(a.pointer, nullptr);
    }
    EXPECT_TRUE(fresh.dither);
    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL,
                       GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        EXPECT_FALSE(fresh.capability(cap)) << cap;
    }
    EXPECT_EQ(fresh.blendSrcRGB, GLenum(GL_ONE));
    EXPECT_EQ(fresh.blendSrcAlpha, GLenum(GL_ONE));
    EXPECT_EQ(fresh.blendDstRGB, GLenum(GL_ZERO));
    EXPECT_EQ(fresh.blendDstAlpha, GLenum(GL_ZERO));
    EXPECT_EQ(fresh.stencilFuncBack, GLenum(GL_ALWAYS));
    EXPECT_EQ(fresh.stencilRefFront, 0);
    EXPECT_EQ(fresh.stencilValueMaskBack, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.stencilWriteMaskFront, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.stencilPassBack, GLenum(GL_KEEP));
    EXPECT_EQ(fresh.colorMaskValue, (std::array<GLboolean, 4>{1, 1, 1, 1}));
    EXPECT_EQ(fresh.packAlignment, 4);
    EXPECT_EQ(fresh.unpackAlignment, 4);
    EXPECT_EQ(fresh.cullFaceMode, GLenum(GL_BACK));
    EXPECT_EQ(fresh.frontFaceMode, GLenum(GL_CCW));
    // A fresh state is expected to hold a negative width (index 2) in both boxes until a scissor
    // or viewport call stores one.
    EXPECT_LT(fresh.scissorBox[2], 0);
    EXPECT_LT(fresh.viewportBox[2], 0);
    // Unit 0 counts as in use from the start.
    EXPECT_EQ(fresh.unitsInUse, 1u);
    EXPECT_EQ(GLState::current(), state.get());
}

// When the recorder reports 0 units, the state still keeps one unit, so unit 0 always exists.
TEST_F(GLStateCalls, NoTextureUnitsReportedStillGivesOneUnit) {
    recorder.maxCombinedTextureUnits = 0;
    GLState fresh;
    EXPECT_EQ(fresh.unitCount(), 1);
}

// Each recording call reaches GL as it is, even when it repeats the recorded value, and records.
TEST_F(GLStateCalls, RecordingCallsReachGLAndRecord) {
    // Each row gives its call, the exact calls expected to reach GL and a predicate over the
    // mirrored fields.
    struct Row {
        const char* name;
        std::function<void()> call;
        Calls expected;
        std::function<bool(const GLState&)> recorded;
    };
    // Some rows pass values the mirror cannot hold: an unlisted capability, an attribute index
    // past the table, a unit below GL_TEXTURE0 or past the last unit, a cube face as a bind
    // target, or a blend mode GL refuses. Each of these still reaches GL, while the mirror keeps
    // its defaults. readPixels with no destination is expected to reach GL with no call at all.
    const Row rows[] = {
        {"bindBuffer array",
         [] { GLState::bindBuffer(GL_ARRAY_BUFFER, 5); },
         {glCall("glBindBuffer", GLenum(GL_ARRAY_BUFFER), 5u)},
         [](auto& s) { return s.arrayBuffer == 5; }},
        {"bindBuffer element",
         [] { GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 6); },
         {glCall("glBindBuffer", GLenum(GL_ELEMENT_ARRAY_BUFFER), 6u)},
         [](auto& s) { return s.elementArrayBuffer == 6 && s.arrayBuffer == 0; }},
        {"bindFramebuffer any target",
         [] { GLState::bindFramebuffer(0x8CA9, 3); },
         {glCall("glBindFramebuffer", GLenum(0x8CA9), 3u)},
         [](auto& s) { return s.framebuffer == 3; }},
        {"bindRenderbuffer",
         [] { GLState::bindRenderbuffer(GL_RENDERBUFFER, 4); },
         {glCall("glBindRenderbuffer", GLenum(GL_RENDERBUFFER), 4u)},
         [](auto& s) { return s.renderbuffer == 4; }},
        {"useProgram twice",
         [] { GLState::useProgram(9), GLState::useProgram(9); },
         {glCall("glUseProgram", 9u), glCall("glUseProgram", 9u)},
         [](auto& s) { return s.program == 9; }},
        {"enable",
         [] { GLState::enable(GL_STENCIL_TEST); },
         {glCall("glEnable", GLenum(GL_STENCIL_TEST))},
         [](auto& s) { return s.stencilTest; }},
        {"disable",
         [] { GLState::disable(GL_DITHER); },
         {glCall("glDisable", GLenum(GL_DITHER))},
         [](auto& s) { return !s.dither; }},
        {"unlisted capability",
         [] { GLState::enable(0x1234); },
         {glCall("glEnable", GLenum(0x1234))},
         [](auto& s) { return s.dither && !s.blend; }},
        {"blendFunc",
         [] { GLState::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); },
         {glCall("glBlendFunc", GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA))},
         [](auto& s) {
             return s.blendSrcRGB == GL_SRC_ALPHA && s.blendSrcAlpha == GL_SRC_ALPHA &&
                    s.blendDstRGB == GL_ONE_MINUS_SRC_ALPHA && s.blendDstAlpha == GL_ONE_MINUS_SRC_ALPHA;
         }},
        {"blendFuncSeparate",
         [] { GLState::blendFuncSeparate(GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ZERO); },
         {glCall("glBlendFuncSeparate", GLenum(GL_ONE), GLenum(GL_DST_COLOR), GLenum(GL_SRC_COLOR),
                 GLenum(GL_ZERO))},
         [](auto& s) {
             return s.blendSrcRGB == GL_ONE && s.blendDstRGB == GL_DST_COLOR &&
                    s.blendSrcAlpha == GL_SRC_COLOR && s.blendDstAlpha == GL_ZERO;
         }},
        {"clearColor",
         [] { GLState::clearColor(0.25f, 0.5f, 1, 0); },
         {glCall("glClearColor", 0.25f, 0.5f, 1.0f, 0.0f)},
         [](auto& s) {
             return s.clearColorValue == std::array<GLfloat, 4>{0.25f, 0.5f, 1, 0};
         }},
        {"colorMask",
         [] { GLState::colorMask(1, 0, 1, 0); },
         {glCall("glColorMask", GLboolean(1), GLboolean(0), GLboolean(1), GLboolean(0))},
         [](auto& s) {
             return s.colorMaskValue == std::array<GLboolean, 4>{1, 0, 1, 0};
         }},
        {"scissor",
         [] { GLState::scissor(1, 2, 3, 4); },
         {glCall("glScissor", 1, 2, 3, 4)},
         [](auto& s) {
             return s.scissorBox == std::array<GLint, 4>{1, 2, 3, 4};
         }},
        {"viewport",
         [] { GLState::viewport(5, 6, 7, 8); },
         {glCall("glViewport", 5, 6, 7, 8)},
         [](auto& s) {
             return s.viewportBox == std::array<GLint, 4>{5, 6, 7, 8};
         }},
        {"cullFace",
         [] { GLState::cullFace(GL_FRONT); },
         {glCall("glCullFace", GLenum(GL_FRONT))},
         [](auto& s) { return s.cullFaceMode == GL_FRONT; }},
        {"frontFace",
         [] { GLState::frontFace(GL_CW); },
         {glCall("glFrontFace", GLenum(GL_CW))},
         [](auto& s) { return s.frontFaceMode == GL_CW; }},
        {"pack alignment",
         [] { GLState::pixelStorei(GL_PACK_ALIGNMENT, 1); },
         {glCall("glPixelStorei", GLenum(GL_PACK_ALIGNMENT), 1)},
         [](auto& s) { return s.packAlignment == 1 && s.unpackAlignment == 4; }},
        {"unpack alignment",
         [] { GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 2); },
         {glCall("glPixelStorei", GLenum(GL_UNPACK_ALIGNMENT), 2)},
         [](auto& s) { return s.unpackAlignment == 2 && s.packAlignment == 4; }},
        {"attribute enable",
         [] { GLState::enableVertexAttribArray(3); },
         {glCall("glEnableVertexAttribArray", 3u)},
         [](auto& s) { return s.vertexAttribs[3].enabled; }},
        {"attribute pointer keeps enabled",
         [] {
             GLState::enableVertexAttribArray(1);
             // The pointer call is made after the enable, and the predicate checks that it leaves
             // the enabled flag set.
             GLState::vertexAttribPointer(1, 2, GL_UNSIGNED_BYTE, GL_TRUE, 12, reinterpret_cast<void*>(8));
         },
         {glCall("glEnableVertexAttribArray", 1u),
          glCall("glVertexAttribPointer", 1u, 2, GLenum(GL_UNSIGNED_BYTE), GLboolean(1), 12,
                 reinterpret_cast<const void*>(8))},
         [](auto& s) {
             const VertexAttribState& a = s.vertexAttribs[1];
             return a.enabled && a.size == 2 && a.type == GL_UNSIGNED_BYTE && a.normalized &&
                    a.stride == 12 && a.pointer == reinterpret_cast<const void*>(8);
         }},
        {"attribute outside the table",
         [] { GLState::enableVertexAttribArray(0xFFFFFFFF); },
         {glCall("glEnableVertexAttribArray", 0xFFFFFFFFu)},
         [](auto& s) { return s.vertexAttribCount() == 4; }},
        {"bindTexture on the active unit",
         [] {
             GLState::activeTexture(GL_TEXTURE2);
             GLState::bindTexture(GL_TEXTURE_CUBE_MAP, 11);
         },
         {glCall("glActiveTexture", GLenum(GL_TEXTURE2)),
          glCall("glBindTexture", GLenum(GL_TEXTURE_CUBE_MAP), 11u)},
         [](auto& s) {
             // GL_TEXTURE2 selects unit 2, so unitsInUse becomes 3 (units 0 to 2). The cube
             // binding lands only in unit 2's cube-map slot.
             return s.activeUnit == 2 && s.unitsInUse == 3 && s.units[2].textureCubeMap == 11 &&
                    s.units[2].texture2D == 0 && s.units[0].textureCubeMap == 0;
         }},
        {"activeTexture outside the table",
         [] { GLState::activeTexture(GL_TEXTURE0 + 8); },
         {glCall("glActiveTexture", GLenum(GL_TEXTURE0 + 8))},
         [](auto& s) { return s.activeUnit == 0 && s.unitsInUse == 1; }},
        {"activeTexture below unit 0",
         [] { GLState::activeTexture(5); },
         {glCall("glActiveTexture", GLenum(5))},
         [](auto& s) { return s.activeUnit == 0 && s.unitsInUse == 1; }},
        {"bindTexture of a face target",
         [] { GLState::bindTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 4); },
         {glCall("glBindTexture", GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X), 4u)},
         [](auto& s) { return s.units[0].textureCubeMap == 0 && s.units[0].texture2D == 0; }},
        {"blendEquation sets both modes",
         [] { GLState::blendEquation(GL_FUNC_REVERSE_SUBTRACT); },
         {glCall("glBlendEquationSeparate", GLenum(GL_FUNC_REVERSE_SUBTRACT), GLenum(GL_FUNC_REVERSE_SUBTRACT))},
         [](auto& s) {
             // A single-mode blendEquation reaches GL as glBlendEquationSeparate with the mode
             // given twice.
             return s.blendEquationRGB == GL_FUNC_REVERSE_SUBTRACT && s.blendEquationAlpha == GL_FUNC_REVERSE_SUBTRACT;
         }},
        {"blendEquationSeparate with a mode GL refuses records nothing",
         [] { GLState::blendEquationSeparate(GL_FUNC_SUBTRACT, GL_ONE); },
         {glCall("glBlendEquationSeparate", GLenum(GL_FUNC_SUBTRACT), GLenum(GL_ONE))},
         [](auto& s) { return s.blendEquationRGB == GL_FUNC_ADD && s.blendEquationAlpha == GL_FUNC_ADD; }},
        {"clear values and depth mask",
         [] {
             // GL receives the depth 2.0 as it is, but the mirror is expected to hold 1.0, so the
             // recorded value is clamped to at most 1.
             GLState::clearDepthf(2.0f);
             GLState::clearStencil(-3);
             GLState::depthMask(GL_FALSE);
         },
         {glCall("glClearDepthf", 2.0f), glCall("glClearStencil", -3), glCall("glDepthMask", GLboolean(0))},
         [](auto& s) { return s.clearDepthValue == 1.0f && s.clearStencilValue == -3 && !s.depthMaskValue; }},
        {"readPixels without destination",
         [] { GLState::readPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); },
         {},
         [](auto&) { return true; }},
    };
    // Calling SetUp for each row resets both the state and the recorder, so rows cannot see each
    // other's calls or fields.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        row.call();
        // The whole list is compared, so an extra, missing or reordered call fails the row.
        EXPECT_EQ(recorder.take(), row.expected);
        EXPECT_TRUE(row.recorded(*state));
    }
}

// The face argument decides which side's fields change. GL_NONE changes neither side, yet the
// calls are still expected to reach GL.
TEST_F(GLStateCalls, StencilCallsRecordTheNamedFaces) {
    struct Row {
        GLenum face;
        bool front;
        bool back;
    };
    for (const Row& row : {Row{GL_FRONT, true, false}, Row{GL_BACK, false, true},
                           Row{GL_FRONT_AND_BACK, true, true}, Row{GL_NONE, false, false}}) {
        SCOPED_TRACE(row.face);
        SetUp();
        GLState::stencilFuncSeparate(row.face, GL_EQUAL, 3, 0x0F);
        GLState::stencilOpSeparate(row.face, GL_ZERO, GL_INCR, GL_REPLACE);
        GLState::stencilMaskSeparate(row.face, 0xF0);
        // Three calls reach GL whatever the face, one per stencil call.
        EXPECT_EQ(recorder.take().size(), 3u);
        // Compares one face's seven fields with either the values just set or the GL defaults:
        // GL_ALWAYS, reference 0, all-ones masks and GL_KEEP.
        auto check = [](bool set, GLenum func, GLint ref, GLuint valueMask, GLuint writeMask, GLenum fail,
                        GLenum depthFail, GLenum pass) {
            EXPECT_EQ(func, set ? GLenum(GL_EQUAL) : GLenum(GL_ALWAYS));
            EXPECT_EQ(ref, set ? 3 : 0);
            EXPECT_EQ(valueMask, set ? 0x0Fu : ~0u);
            EXPECT_EQ(writeMask, set ? 0xF0u : ~0u);
            EXPECT_EQ(fail, set ? GLenum(GL_ZERO) : GLenum(GL_KEEP));
            EXPECT_EQ(depthFail, set ? GLenum(GL_INCR) : GLenum(GL_KEEP));
            EXPECT_EQ(pass, set ? GLenum(GL_REPLACE) : GLenum(GL_KEEP));
        };
        const GLState& s = *state;
        check(row.front, s.stencilFuncFront, s.stencilRefFront, s.stencilValueMaskFront,
              s.stencilWriteMaskFront, s.stencilFailFront, s.stencilDepthFailFront, s.stencilPassFront);
        check(row.back, s.stencilFuncBack, s.stencilRefBack, s.stencilValueMaskBack, s.stencilWriteMaskBack,
              s.stencilFailBack, s.stencilDepthFailBack, s.stencilPassBack);
    }
    // The calls without a face set both faces, and the checks sample fields from each side.
    SetUp();
    GLState::stencilFunc(GL_LESS, 1, 2);
    GLState::stencilOp(GL_INVERT, GL_DECR, GL_INCR_WRAP);
    GLState::stencilMask(7);
    EXPECT_EQ(recorder.take(),
              (Calls{glCall("glStencilFunc", GLenum(GL_LESS), 1, 2u),
                     glCall("glStencilOp", GLenum(GL_INVERT), GLenum(GL_DECR), GLenum(GL_INCR_WRAP)),
                     glCall("glStencilMask", 7u)}));
    EXPECT_EQ(state->stencilFuncBack, GLenum(GL_LESS));
    EXPECT_EQ(state->stencilValueMaskFront, 2u);
    EXPECT_EQ(state->stencilPassBack, GLenum(GL_INCR_WRAP));
    EXPECT_EQ(state->stencilWriteMaskFront, 7u);
    EXPECT_EQ(state->stencilWriteMaskBack, 7u);
}

// unitsInUse tracks the highest unit ever selected. GL_TEXTURE3 raises it to 4, and going back to
// GL_TEXTURE1 leaves it at 4.
TEST_F(GLStateCalls, UnitsInUseNeverShrinks) {
    GLState::activeTexture(GL_TEXTURE3);
    GLState::activeTexture(GL_TEXTURE1);
    EXPECT_EQ(state->activeUnit, 1u);
    EXPECT_EQ(state->unitsInUse, 4u);
}

// The unit may be given as an index (2) or as an enum (GL_TEXTURE2). A cube face target reads the
// cube-map binding, while an unrelated target or a unit past the 8 that exist reads 0.
TEST_F(GLStateCalls, BoundTextureLookupTakesIndicesEnumsAndFaceTargets) {
    GLState::activeTexture(GL_TEXTURE2);
    GLState::bindTexture(GL_TEXTURE_2D, 21);
    GLState::bindTexture(GL_TEXTURE_CUBE_MAP, 22);
    EXPECT_EQ(GLState::getBoundTexture(2, GL_TEXTURE_2D), 21u);
    EXPECT_EQ(GLState::getBoundTexture(GL_TEXTURE2, GL_TEXTURE_2D), 21u);
    EXPECT_EQ(GLState::getBoundTexture(GL_TEXTURE2, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z), 22u);
    EXPECT_EQ(GLState::getBoundTexture(GL_TEXTURE2, GL_RENDERBUFFER), 0u);
    EXPECT_EQ(GLState::getBoundTexture(1, GL_TEXTURE_2D), 0u);
    EXPECT_EQ(GLState::getBoundTexture(GL_TEXTURE0 + 500, GL_TEXTURE_2D), 0u);
    EXPECT_EQ(GLState::getBoundTexture(500, GL_TEXTURE_2D), 0u);
}

// Each object starts with the one reference the test holds, and every slot it is bound to adds
// one. bindTextureObject stores the name in the mirror but sends no glBindTexture, which is why
// only the plain bindTexture call appears in the recorded list.
TEST_F(GLStateCalls, TextureObjectReferencesAreCountedPerSlot) {
    int destroyed = 0;
    auto* cube = new CountedTexture(destroyed);
    auto* flat = new CountedTexture(destroyed);
    GLState::bindTexture(GL_TEXTURE_2D, 5);
    GLState::bindTextureObject(GL_TEXTURE_CUBE_MAP, cube, 30);
    EXPECT_TRUE(recorder.take() == Calls{glCall("glBindTexture", GLenum(GL_TEXTURE_2D), 5u)});
    EXPECT_EQ(state->units[0].textureCubeMap, 30u);
    EXPECT_EQ(state->units[0].texture2D, 5u);
    EXPECT_EQ(cube->refCount(), 2);

    GLState::activeTexture(GL_TEXTURE1);
    GLState::bindTextureObject(GL_TEXTURE_CUBE_MAP, cube, 30);
    GLState::bindTextureObject(GL_TEXTURE_2D, flat, 31);
    GLState::bindTextureObject(GL_TEXTURE_2D, flat, 31);  // rebinding the same object keeps one count
    // The cube is held by the test, unit 0's cube slot and unit 1's cube slot, giving 3. The flat
    // texture is held by the test and one slot, giving 2.
    EXPECT_EQ(cube->refCount(), 3);
    EXPECT_EQ(flat->refCount(), 2);

    // Binding no object drops the slot's reference and is expected to store the name 0, even
    // though 31 was passed.
    GLState::bindTextureObject(GL_TEXTURE_2D, nullptr, 31);
    EXPECT_EQ(flat->refCount(), 1);
    EXPECT_EQ(state->units[1].texture2D, 0u);

    // The test drops its own reference (3 to 2), then releaseTextureObject drops both slot
    // references, and the cube is destroyed. The slot keeps its name but loses its object pointer.
    cube->release();
    GLState::releaseTextureObject(cube);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(state->units[0].textureCubeMap, 30u);  // names stay
    EXPECT_FALSE(state->units[0].objectCubeMap);

    // The mirror's slot still holds a reference after the test releases its own, so the flat
    // texture survives until destroying the state drops that slot. Destroying the current state
    // also leaves no state current.
    GLState::bindTextureObject(GL_TEXTURE_2D, flat, 31);
    flat->release();
    EXPECT_EQ(destroyed, 1);
    state.reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(GLState::current(), nullptr);
}

// Deleting a name clears only the bindings that hold that name; the other target keeps its buffer.
TEST_F(GLStateCalls, DeletingABufferClearsItsBindings) {
    GLState::bindBuffer(GL_ARRAY_BUFFER, 5);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 6);
    GLState::deleteBuffer(5);
    EXPECT_EQ(state->arrayBuffer, 0u);
    EXPECT_EQ(state->elementArrayBuffer, 6u);
    GLState::deleteBuffer(6);
    EXPECT_EQ(state->elementArrayBuffer, 0u);
}

// The framebuffer comes from the state passed in (7), not from the current state, and the rebind
// is also mirrored in the current state.
TEST_F(GLStateCalls, FrameBeginRebindsTheContextsOwnFramebuffer) {
    // Constructing this state records a glGetIntegerv call, which the take below discards along
    // with the bind.
    GLState mainContext;
    mainContext.framebuffer = 7;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, 3);
    recorder.take();
    GLState::rebindContextFramebuffer(mainContext);
    EXPECT_EQ(recorder.take(), Calls{glCall("glBindFramebuffer", GLenum(GL_FRAMEBUFFER), 7u)});
    EXPECT_EQ(state->framebuffer, 7u);
}

// drawCallCount is static and shared across tests, so it is reset first; each draw call adds one.
TEST_F(GLStateCalls, DrawCallsAreCounted) {
    GLState::drawCallCount = 0;
    GLState::drawArrays(GL_TRIANGLES, 0, 3);
    GLState::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    EXPECT_EQ(GLState::drawCallCount, 2u);
}

// With no state current, bindBuffer and enableVertexAttribArray still reach GL, giving 2 calls.
// bindTextureObject sends nothing, and the fixture's state is left untouched.
TEST_F(GLStateCalls, CallsWithoutACurrentStateOnlyReachGL) {
    GLState::makeCurrent(nullptr, true);
    GLState::bindBuffer(GL_ARRAY_BUFFER, 5);
    GLState::enableVertexAttribArray(0);
    GLState::bindTextureObject(GL_TEXTURE_2D, nullptr, 0);
    EXPECT_EQ(recorder.take().size(), 2u);
    EXPECT_EQ(state->arrayBuffer, 0u);
}

// Program 0 is rejected before any GL call is made. For program 3, the length query answers 0, so
// the query stops there and makes no glGetActiveUniform call.
TEST_F(GLStateCalls, ActiveVariableQueriesCutTheNameAndRejectEmptyAnswers) {
    ActiveVariable out;
    EXPECT_FALSE(GLState::getActiveAttrib(0, 0, out));
    EXPECT_TRUE(recorder.take().empty());
    // The recorder reports a max length of 0.
    EXPECT_FALSE(GLState::getActiveUniform(3, 0, out));
    EXPECT_EQ(recorder.take(), Calls{glCall("glGetProgramiv", 3u, GLenum(GL_ACTIVE_UNIFORM_MAX_LENGTH))});
}

TEST_F(GLStateCalls, InfoLogsAreCutToTheWrittenLength) {
    // The shader log length is the size plus the nul, so the string comes back whole without its
    // terminator.
    recorder.infoLog = "0:1: syntax error";
    EXPECT_EQ(GLState::getShaderInfoLog(4), "0:1: syntax error");
    EXPECT_EQ(GLState::getProgramInfoLog(4), "");  // the recorder's program log length is 0
    recorder.infoLog.clear();
    // An empty log reports a length of 1, which leaves an empty string.
    EXPECT_EQ(GLState::getShaderInfoLog(4), "");
}

// An upload reaches the bound buffer whole and at its offset, in however many pieces it goes:
// large and small, from the start and past it, up to the end of the store.
TEST_F(GLStateCalls, BufferSubDataPutsEveryByteAtItsOffset) {
    // Five bytes past three times kQueuedUploadBytes, so some uploads exceed the queued size
    // several times over and some end on an uneven byte.
    const std::size_t store = 3 * GLState::kQueuedUploadBytes + 5;
    std::vector<std::uint8_t> source(store);
    for (std::size_t i = 0; i < store; ++i) {
        // i * 7 alone would repeat every 256 bytes, since 7 is odd. The i / 251 term moves each
        // repeat by 1 or 2, so a byte written at the wrong offset no longer matches.
        source[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    // The cases cover the whole store, exactly kQueuedUploadBytes, one byte more, a small piece, a
    // start past 0, a range straddling the queued size, and the last byte alone.
    const struct {
        std::size_t offset;
        std::size_t size;
    } uploads[] = {
        {0, store},
        {0, GLState::kQueuedUploadBytes},
        {0, GLState::kQueuedUploadBytes + 1},
        {0, 10},
        {3, store - 3},
        {GLState::kQueuedUploadBytes - 1, 2 * GLState::kQueuedUploadBytes},
        {store - 1, 1},
    };
    for (const auto& upload : uploads) {
        SCOPED_TRACE("offset " + std::to_string(upload.offset) + ", " + std::to_string(upload.size) + " bytes");
        // Refilling the store with zeros before each upload makes the expected bytes zeros
        // everywhere except the uploaded range.
        GLState::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(store), nullptr, GL_DYNAMIC_DRAW);
        recorder.take();
        GLState::bufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(upload.offset),
                               static_cast<GLsizeiptr>(upload.size), source.data() + upload.offset);
        std::vector<std::uint8_t> expected(store, 0);
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(upload.offset), upload.size,
                    expected.begin() + static_cast<std::ptrdiff_t>(upload.offset));
        EXPECT_EQ(recorder.bufferData, expected);
        // rfind with position 0 is a prefix test, so every call recorded after the upload must be
        // a glBufferSubData.
        for (const std::string& call : recorder.take()) {
            EXPECT_EQ(call.rfind("glBufferSubData(", 0), 0u) << call;
        }
    }
}

// Every entry point of the table is the recorder's: one left at the real function would reach GL
// with no context current.
TEST(GLCallRecorderTable, RecordsEveryEntryPoint) {
    using Entry = void (*)();
    // The entries are read as equal-sized raw pointer slots, which holds only if the table
    // contains nothing but function pointers.
    static_assert(sizeof(GLFunctions) % sizeof(Entry) == 0, "the table holds function pointers only");
    GLCallRecorder recorder;
    // The entries have different pointer types, so each slot is copied byte for byte into a common
    // pointer type before comparing.
    const auto* recorded = reinterpret_cast<const unsigned char*>(&recorder.table());
    const auto* real = reinterpret_cast<const unsigned char*>(&realGLFunctions());
    for (std::size_t i = 0; i < sizeof(GLFunctions) / sizeof(Entry); ++i) {
        Entry mine = nullptr;
        Entry theirs = nullptr;
        std::memcpy(&mine, recorded + i * sizeof(Entry), sizeof(Entry));
        std::memcpy(&theirs, real + i * sizeof(Entry), sizeof(Entry));
        // A slot equal to the real table's entry was never replaced by a recording one.
        EXPECT_NE(mine, theirs) << "entry " << i << " of GLFunctions is not recorded";
        EXPECT_NE(mine, nullptr) << "entry " << i;
    }
}

}  // namespace
}  // namespace tavix::test
