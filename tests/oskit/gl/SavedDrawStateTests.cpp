/*
 * Checks that a SavedDrawState scope puts GL drawing state back when it ends, and that it does not
 * when the current context's state is lent. Each test opens a headless display. Snapshot reads the
 * state a pass may change. drawOverDistinctState sets values that differ from GL's defaults,
 * overwrites them inside the scope, and returns the snapshots from before and after. Comparing the
 * two shows whether anything leaked; in the lent case the test instead expects the values set
 * inside the scope to remain.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "oskit/gl/Objects.h"
#include "oskit/gl/OffscreenTarget.h"
#include "oskit/gl/Program.h"
#include "oskit/gl/SavedDrawState.h"

using namespace oskit::gl;

namespace {

class SavedState : public ::testing::Test {
protected:
    // The final 0 makes setenv leave a value already in the environment alone, so a run can still
    // choose its driver; it is set once for the suite, before any display opens.
    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override { display = Display::openHeadless(); }
    // Releases whatever context a test left current, so the next test starts with none.
    void TearDown() override { Context::clearCurrent(); }

    std::shared_ptr<Display> display;
};

// What a drawing pass over another's frame may change, read from GL.
struct Snapshot {
    std::array<GLint, 4> viewport{}, scissorBox{};
    std::array<GLfloat, 4> clearColor{};
    GLint program = 0, texture = 0, arrayBuffer = 0, blendSrc = 0, blendDst = 0, unpack = 0, attribEnabled = 0;
    GLboolean blend = GL_FALSE, scissor = GL_FALSE;

    static Snapshot read() {
        Snapshot s;
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor.data());
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDst);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpack);
        // Attribute 1 is the one drawOverDistinctState enables; its flag shows whether the lent
        // case switched the arrays off.
        glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attribEnabled);
        s.blend = glIsEnabled(GL_BLEND);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        return s;
    }
    // The defaulted comparison checks every member, so one equality test covers the whole
    // snapshot.
    bool operator==(const Snapshot&) const = default;
};

const char* kVertex = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
const char* kFragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";

// Sets a state no default has, draws over it with other state inside a saved scope, and returns
// (state set, state after the scope).
std::array<Snapshot, 2> drawOverDistinctState(GLuint program, GLuint texture, GLuint buffer) {
    glUseProgram(program);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(1);
    // With a buffer bound, a null pointer is an offset of zero into that buffer, so no client
    // memory is needed.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_DST_COLOR);
    glViewport(3, 5, 7, 9);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 11, 13);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    // An alignment of 1 differs from the 4 that the scope sets, so a restore is visible.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const Snapshot set = Snapshot::read();
    {
        // Constructed after the snapshot, so it saves exactly the state recorded in set.
        SavedDrawState saved;
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glViewport(0, 0, 16, 16);
        glDisable(GL_SCISSOR_TEST);
        glScissor(0, 0, 16, 16);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    return {set, Snapshot::read()};
}

}  // namespace

// The drawer's own context: everything it changed comes back. Lent: nothing is put back (the
// owner re-issues its state on taking the context back), but the attribute arrays are off.
TEST_F(SavedState, PutsBackWhatItChangedUnlessTheStateIsLent) {
    Context context(display);
    ContextScope scope(context);
    OffscreenTarget target(16, 16);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    const GLuint program = linkProgram(kVertex, kFragment, nullptr, 0);
    Texture texture;
    Buffer buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id());
    glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);

    EXPECT_FALSE(Context::currentStateLent());
    // On its own context the state after the scope equals the state before. The viewport and blend
    // values are also checked directly, so two snapshots that read nothing could not pass.
    const auto [set, after] = drawOverDistinctState(program, texture.id(), buffer.id());
    EXPECT_TRUE(after == set);
    EXPECT_EQ(after.viewport, (std::array<GLint, 4>{3, 5, 7, 9}));
    EXPECT_EQ(after.blendDst, GL_DST_COLOR);

    context.lendState();
    EXPECT_TRUE(Context::currentStateLent());
    const auto [lentSet, lentAfter] = drawOverDistinctState(program, texture.id(), buffer.id());
    // When lent, the values set inside the scope remain: the viewport is 16x16 rather than
    // 3,5,7,9, and attribute 1, which was on before, is off after.
    EXPECT_EQ(lentAfter.viewport, (std::array<GLint, 4>{0, 0, 16, 16}));
    EXPECT_EQ(lentAfter.program, 0);
    EXPECT_EQ(lentAfter.blend, GL_FALSE);
    EXPECT_EQ(lentAfter.attribEnabled, GL_FALSE);
    EXPECT_EQ(lentSet.attribEnabled, GL_TRUE);

    {
        // Another context current: not lent.
        Context other(display);
        // The lent flag belongs to the first context, so it is hidden while another context is
        // current and shows again once this scope ends.
        ContextScope otherScope(other);
        EXPECT_FALSE(Context::currentStateLent());
    }
    EXPECT_TRUE(Context::currentStateLent());
    context.reclaimState();
    EXPECT_FALSE(Context::currentStateLent());
    glDeleteProgram(program);
}
