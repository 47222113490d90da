// Switching between two mirrors that share one platform context: what reaches GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/render/gl/GLState.h"
#include "tests/runtime/render/gl/GLCallRecorder.h"

namespace tavix::test {
namespace {

using Calls = std::vector<std::string>;

// Each test starts with two default states and previous current. The recorder captures GL calls,
// and take() is called once to drop earlier calls and again to collect those of a switch.
class GLStateSwitch : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // New default states for both sides, `previous` current.
    void fresh() {
        // No state is current while the assignments below destroy the old ones.
        GLState::makeCurrent(nullptr, false);
        previousState = std::make_unique<GLState>();
        nextState = std::make_unique<GLState>();
        // Both attribute tables exist before either state is made current.
        previousState->initVertexAttribs();
        nextState->initVertexAttribs();
        GLState::makeCurrent(previousState.get(), false);
    }
    void TearDown() override { GLState::makeCurrent(nullptr, false); }

    // Runs `change` with `state` current, then makes `previous` current again.
    void configure(GLState& state, const std::function<void()>& change) {
        // Switches without re-applying, so the changes land in state's record. The calls they
        // produce are dropped by the first take in switchToNext.
        GLState::makeCurrent(&state, false);
        change();
        GLState::makeCurrent(&previous(), false);
    }
    // The calls of a re-applying switch from `previous` to `next`.
    Calls switchToNext() {
        recorder.take();
        GLState::makeCurrent(&next(), true);
        // The switch must leave next current.
        EXPECT_EQ(GLState::current(), &next());
        return recorder.take();
    }

    GLCallRecorder recorder;
    std::unique_ptr<GLState> previousState;
    std::unique_ptr<GLState> nextState;
    GLState& previous() { return *previousState; }
    GLState& next() { return *nextState; }
};

// The four bindings every re-applying switch issues whether or not they differ, as
// EqualStatesCostOnlyTheUnconditionalBindings shows. Defaults are 0.
Calls unconditionalCalls(GLuint arrayBuffer = 0, GLuint elementBuffer = 0, GLuint framebuffer = 0,
                         GLuint renderbuffer = 0) {
    return {glCall("glBindBuffer", GLenum(GL_ARRAY_BUFFER), arrayBuffer),
            glCall("glBindBuffer", GLenum(GL_ELEMENT_ARRAY_BUFFER), elementBuffer),
            glCall("glBindFramebuffer", GLenum(GL_FRAMEBUFFER), framebuffer),
            glCall("glBindRenderbuffer", GLenum(GL_RENDERBUFFER), renderbuffer)};
}

// Takes the left list by value, appends the right one and returns it, so expected lists read in
// call order.
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// next differs from the defaults in nearly every field. previous differs only by enabling
// attribute 1, so the list ends by disabling it.
TEST_F(GLStateSwitch, ReapplyIssuesEveryDifferenceInOrder) {
    configure(next(), [] {
        GLState::bindBuffer(GL_ARRAY_BUFFER, 1);
        GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 2);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, 3);
        GLState::bindRenderbuffer(GL_RENDERBUFFER, 4);
        GLState::activeTexture(GL_TEXTURE1);
        GLState::bindTexture(GL_TEXTURE_2D, 7);
        GLState::bindTexture(GL_TEXTURE_CUBE_MAP, 8);
        GLState::activeTexture(GL_TEXTURE3);
        GLState::bindTexture(GL_TEXTURE_2D, 9);
        GLState::activeTexture(GL_TEXTURE0);
        GLState::useProgram(5);
        GLState::enable(GL_BLEND);
        GLState::disable(GL_DITHER);
        // Recorded as one blend function for both colour and alpha, so the switch issues
        // glBlendFuncSeparate with the pair repeated.
        GLState::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLState::blendEquationSeparate(GL_FUNC_SUBTRACT, GL_FUNC_ADD);
        // Only the back face changes, so a single glStencilFuncSeparate for GL_BACK is expected.
        GLState::stencilFuncSeparate(GL_BACK, GL_EQUAL, 1, 0xFF);
        // One mask for both faces is issued as two glStencilMaskSeparate calls, front then back.
        GLState::stencilMask(0x0F);
        GLState::stencilOpSeparate(GL_FRONT, GL_ZERO, GL_INCR, GL_REPLACE);
        GLState::clearColor(0, 0, 0, 1);
        GLState::clearDepthf(0.5f);
        GLState::clearStencil(3);
        GLState::depthMask(GL_FALSE);
        GLState::viewport(0, 0, 64, 32);
        GLState::frontFace(GL_CW);
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLState::enableVertexAttribArray(0);
        // The pointer's buffer 1 is also what next has bound at the switch, so no extra
        // glBindBuffer goes around the pointer call.
        GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<void*>(16));
    });
    configure(previous(), [] { GLState::enableVertexAttribArray(1); });

    const auto offset16 = reinterpret_cast<const void*>(16);
    // The expected order is: bindings, the unit walk ending on the active unit, program,
    // capabilities, blend, stencil, clear values, depth mask, viewport, front face, pixel store,
    // then attributes.
    const Calls expected =
        unconditionalCalls(1, 2, 3, 4) +
        Calls{glCall("glActiveTexture", GLenum(GL_TEXTURE1)),
              glCall("glBindTexture", GLenum(GL_TEXTURE_2D), 7u),
              glCall("glBindTexture", GLenum(GL_TEXTURE_CUBE_MAP), 8u),
              glCall("glActiveTexture", GLenum(GL_TEXTURE3)),
              glCall("glBindTexture", GLenum(GL_TEXTURE_2D), 9u),
              glCall("glActiveTexture", GLenum(GL_TEXTURE0)),
              glCall("glUseProgram", 5u),
              glCall("glEnable", GLenum(GL_BLEND)),
              glCall("glDisable", GLenum(GL_DITHER)),
              glCall("glBlendFuncSeparate", GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA),
                     GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA)),
              glCall("glBlendEquationSeparate", GLenum(GL_FUNC_SUBTRACT), GLenum(GL_FUNC_ADD)),
              glCall("glStencilFuncSeparate", GLenum(GL_BACK), GLenum(GL_EQUAL), 1, 0xFFu),
              glCall("glStencilMaskSeparate", GLenum(GL_FRONT), 0x0Fu),
              glCall("glStencilMaskSeparate", GLenum(GL_BACK), 0x0Fu),
              glCall("glStencilOpSeparate", GLenum(GL_FRONT), GLenum(GL_ZERO), GLenum(GL_INCR),
                     GLenum(GL_REPLACE)),
              glCall("glClearColor", 0.0f, 0.0f, 0.0f, 1.0f),
              glCall("glClearDepthf", 0.5f),
              glCall("glClearStencil", 3),
              glCall("glDepthMask", GLboolean(0)),
              glCall("glViewport", 0, 0, 64, 32),
              glCall("glFrontFace", GLenum(GL_CW)),
              glCall("glPixelStorei", GLenum(GL_UNPACK_ALIGNMENT), 1),
              glCall("glEnableVertexAttribArray", 0u),
              glCall("glVertexAttribPointer", 0u, 2, GLenum(GL_FLOAT), GLboolean(0), 8, offset16),
              glCall("glDisableVertexAttribArray", 1u)};
    EXPECT_EQ(switchToNext(), expected);
}

TEST_F(GLStateSwitch, EqualStatesCostOnlyTheUnconditionalBindings) {
    // Two default states still cost the four bindings plus glUseProgram(0).
    EXPECT_EQ(switchToNext(), unconditionalCalls() + Calls{glCall("glUseProgram", 0u)});
}

TEST_F(GLStateSwitch, SwitchingToTheCurrentStateOrWithoutReapplyIssuesNothing) {
    recorder.take();
    // Making the current state current again issues nothing, even with re-apply asked. The switch
    // to next without re-apply issues nothing either.
    GLState::makeCurrent(&previous(), true);
    GLState::makeCurrent(&next(), false);
    EXPECT_EQ(GLState::current(), &next());
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(GLStateSwitch, TextureUnitsFollowTheirRebindRules) {
    struct Row {
        const char* name;
        std::function<void()> setNext;
        std::function<void()> setPrevious;
        Calls textureCalls;
    };
    // Each row sets unit state on both sides. Its expected texture calls fall between the bindings
    // and glUseProgram.
    const Row rows[] = {
        {"same name skips the unit",
         [] { GLState::bindTexture(GL_TEXTURE_2D, 7); },
         [] { GLState::bindTexture(GL_TEXTURE_2D, 7); },
         {}},
        {"new name rebinds every non-zero target",
         [] {
             // Unit 0's 2D name changes from 7 to 8. Cube map 3, equal on both sides, is bound
             // again along with it.
             GLState::bindTexture(GL_TEXTURE_2D, 8);
             GLState::bindTexture(GL_TEXTURE_CUBE_MAP, 3);
         },
         [] {
             GLState::bindTexture(GL_TEXTURE_2D, 7);
             GLState::bindTexture(GL_TEXTURE_CUBE_MAP, 3);
         },
         {glCall("glActiveTexture", GLenum(GL_TEXTURE0)), glCall("glBindTexture", GLenum(GL_TEXTURE_2D), 8u),
          glCall("glBindTexture", GLenum(GL_TEXTURE_CUBE_MAP), 3u)}},
        {"a name the previous state left is unbound, and only that target",
         [] {},
         [] { GLState::bindTexture(GL_TEXTURE_2D, 7); },
         {glCall("glActiveTexture", GLenum(GL_TEXTURE0)), glCall("glBindTexture", GLenum(GL_TEXTURE_2D), 0u)}},
        {"walk reaches units only the previous state made active",
         [] {},
         [] {
             // Unit 2 was touched only by previous. The walk goes there to unbind its cube map,
             // then returns to unit 0.
             GLState::activeTexture(GL_TEXTURE2);
             GLState::bindTexture(GL_TEXTURE_CUBE_MAP, 6);
             GLState::activeTexture(GL_TEXTURE0);
         },
         {glCall("glActiveTexture", GLenum(GL_TEXTURE2)), glCall("glBindTexture", GLenum(GL_TEXTURE_CUBE_MAP), 0u),
          glCall("glActiveTexture", GLenum(GL_TEXTURE0))}},
        {"walk reaches units made active earlier",
         [] {
             // next leaves unit 1 active after binding on unit 3, so the walk binds on unit 3 and
             // ends by activating unit 1.
             GLState::activeTexture(GL_TEXTURE3);
             GLState::bindTexture(GL_TEXTURE_2D, 4);
             GLState::activeTexture(GL_TEXTURE1);
         },
         [] {},
         {glCall("glActiveTexture", GLenum(GL_TEXTURE3)), glCall("glBindTexture", GLenum(GL_TEXTURE_2D), 4u),
          glCall("glActiveTexture", GLenum(GL_TEXTURE1))}},
        {"active unit set when it differs from the previous one",
         [] { GLState::activeTexture(GL_TEXTURE2); },
         [] {},
         {glCall("glActiveTexture", GLenum(GL_TEXTURE2))}},
        {"active unit kept when the previous one matches",
         [] { GLState::activeTexture(GL_TEXTURE2); },
         [] { GLState::activeTexture(GL_TEXTURE2); },
         {}},
    };
    // fresh() per row, so no row carries state into the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        configure(next(), row.setNext);
        configure(previous(), row.setPrevious);
        EXPECT_EQ(switchToNext(),
                  unconditionalCalls() + row.textureCalls + Calls{glCall("glUseProgram", 0u)});
    }
}

// Scissor and viewport are issued on each re-applying switch once set, even when equal on both
// sides.
TEST_F(GLStateSwitch, BoxesAreIssuedWheneverSetEvenWhenEqual) {
    auto setBoxes = [] {
        GLState::scissor(1, 2, 3, 4);
        GLState::viewport(0, 0, 10, 10);
    };
    configure(next(), setBoxes);
    configure(previous(), setBoxes);
    const Calls expected =
        unconditionalCalls() + Calls{glCall("glUseProgram", 0u), glCall("glScissor", 1, 2, 3, 4),
                                     glCall("glViewport", 0, 0, 10, 10)};
    EXPECT_EQ(switchToNext(), expected);
    // previous is made current again without re-applying before the second case.
    GLState::makeCurrent(&previous(), false);
    // A negative width is one GL would refuse, so the switch must not issue it.
    configure(next(), [] { GLState::viewport(0, 0, -1, 10); });
    Calls calls = switchToNext();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), glCall("glViewport", 0, 0, -1, 10)), 0);
}

TEST_F(GLStateSwitch, PreviousStateWithoutAttributeTableCountsAsAllDisabled) {
    GLState bare;  // made current before its attribute table exists, as a context under construction is
    configure(next(), [] {
        GLState::bindBuffer(GL_ARRAY_BUFFER, 5);
        GLState::enableVertexAttribArray(3);
        GLState::vertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    });
    // bare becomes current with no attribute table.
    GLState::makeCurrent(&bare, false);
    recorder.take();
    // From bare, attribute 3 counts as disabled, so the switch enables it. Its pointer call comes
    // last, with no binds, since buffer 5 is what next has bound.
    GLState::makeCurrent(&next(), true);
    Calls calls = recorder.take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], glCall("glEnableVertexAttribArray", 3u));

    recorder.take();
    // Back to bare: attribute 3, enabled in GL by next, gets no disable call.
    GLState::makeCurrent(&bare, true);
    calls = recorder.take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), glCall("glDisableVertexAttribArray", 3u)), 0);
}

// A pointer is an offset into the buffer bound when it was set; the switch binds that buffer for
// it, whatever the state has bound now, and never issues a pointer without one.
TEST_F(GLStateSwitch, AttributePointersGoInWithTheirOwnBuffers) {
    const auto at = [](std::uintptr_t offset) { return reinterpret_cast<const void*>(offset); };
    const auto pointerCall = [&](GLuint index, std::uintptr_t offset) {
        return glCall("glVertexAttribPointer", index, 2, GLenum(GL_FLOAT), GLboolean(0), 8, at(offset));
    };
    const auto bindArray = [](GLuint name) { return glCall("glBindBuffer", GLenum(GL_ARRAY_BUFFER), name); };
    struct Row {
        const char* name;
        std::function<void()> setNext;
        std::function<void()> setPrevious;
        GLuint arrayBuffer;  // what next has bound at the switch
        Calls attribCalls;
    };
    const Row rows[] = {
        {"buffer unbound after the pointer",
         [&] {
             // The pointer was set with 5, and 5 was then unbound. The switch binds 5, issues the
             // pointer, then binds 0, the buffer next holds.
             GLState::bindBuffer(GL_ARRAY_BUFFER, 5);
             GLState::enableVertexAttribArray(0);
             GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, at(16));
             GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
         },
         [] {},
         0,
         {glCall("glEnableVertexAttribArray", 0u), bindArray(5), pointerCall(0, 16), bindArray(0)}},
        {"two attributes in two buffers, the second still bound",
         [&] {
             // After binding 5 for attribute 0, GL holds 5. So 6 is bound again for attribute 1
             // even though next already has 6 bound, and it is left bound as the state expects.
             GLState::bindBuffer(GL_ARRAY_BUFFER, 5);
             GLState::enableVertexAttribArray(0);
             GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, at(0));
             GLState::bindBuffer(GL_ARRAY_BUFFER, 6);
             GLState::enableVertexAttribArray(1);
             GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8, at(4));
         },
         [] {},
         6,
         {glCall("glEnableVertexAttribArray", 0u), bindArray(5), pointerCall(0, 0),
          glCall("glEnableVertexAttribArray", 1u), bindArray(6), pointerCall(1, 4)}},
        {"buffer deleted while the state was current",
         [&] {
             // Deleting 5 leaves attribute 2 with no buffer. previous had it enabled, so the
             // switch disables it and issues no pointer.
             GLState::bindBuffer(GL_ARRAY_BUFFER, 5);
             GLState::enableVertexAttribArray(2);
             GLState::vertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8, at(8));
             GLState::deleteBuffer(5);
         },
         [] { GLState::enableVertexAttribArray(2); },
         0,
         {glCall("glDisableVertexAttribArray", 2u)}},
        {"enabled without any pointer", [] { GLState::enableVertexAttribArray(1); }, [] {}, 0, {}},
    };
    // The last row, an attribute enabled with no pointer and so no buffer, issues nothing because
    // previous has it disabled too. Attribute calls come after glUseProgram.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        configure(next(), row.setNext);
        configure(previous(), row.setPrevious);
        EXPECT_EQ(switchToNext(),
                  unconditionalCalls(row.arrayBuffer) + Calls{glCall("glUseProgram", 0u)} + row.attribCalls);
    }
}

TEST_F(GLStateSwitch, AttributeWithoutBufferWaitsForAPointerWithOne) {
    configure(next(), [] {
        GLState::bindBuffer(GL_ARRAY_BUFFER, 5);
        GLState::enableVertexAttribArray(2);
        GLState::vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        GLState::deleteBuffer(5);
    });
    // A reference into next's table, read again after each step.
    const VertexAttribState& attrib = next().vertexAttribs[2];
    EXPECT_EQ(attrib.buffer, 0u) << "deleting the buffer unbinds it, as in GL";
    // Being held disabled is set by the switch, not by the deletion.
    EXPECT_FALSE(attrib.heldDisabled);
    switchToNext();
    EXPECT_TRUE(attrib.enabled);
    // The switch keeps the attribute enabled in the record but disabled in GL.
    EXPECT_TRUE(attrib.heldDisabled);

    // With no array buffer bound, the new pointer still has no buffer.
    GLState::vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The one call is the pointer itself; no enable follows it.
    EXPECT_EQ(recorder.take().size(), 1u) << "still no buffer: stays disabled in GL";
    EXPECT_TRUE(attrib.heldDisabled);

    GLState::bindBuffer(GL_ARRAY_BUFFER, 7);
    recorder.take();
    // With 7 bound, the pointer gets a buffer, so the enable that was held back is issued right
    // after it.
    GLState::vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    EXPECT_EQ(recorder.take(), (Calls{glCall("glVertexAttribPointer", 2u, 4, GLenum(GL_FLOAT), GLboolean(0),
                                             0, static_cast<const void*>(nullptr)),
                                      glCall("glEnableVertexAttribArray", 2u)}));
    EXPECT_FALSE(attrib.heldDisabled);
    EXPECT_EQ(attrib.buffer, 7u);
}

TEST_F(GLStateSwitch, DestroyingTheCurrentStateLeavesNoneCurrent) {
    {
        // Destroyed at the end of this block while it is still current.
        GLState temporary;
        GLState::makeCurrent(&temporary, true);
    }
    EXPECT_EQ(GLState::current(), nullptr);
}

}  // namespace
}  // namespace tavix::test
