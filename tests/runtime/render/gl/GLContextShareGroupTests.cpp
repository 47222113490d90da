// Which state mirrors a deleted buffer reaches: those of contexts sharing its objects, no others;
// and objects a game deletes after the context that used them has ended.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <memory>

#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {
namespace {

// Without an application each root has a share group of its own, so a buffer number there names
// another buffer than the same number in a second root; a child shares its root's.
TEST(GLContextShareGroups, DeletedBufferLeavesTheRecordsOfItsGroupOnly) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    GLContext first(nullptr, GLContext::kKindMain);
    const GLuint buffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
    GLContext second(nullptr, GLContext::kKindMain);
    const GLuint otherBuffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, otherBuffer);
    ASSERT_EQ(otherBuffer, buffer) << "each group hands out the same first number";
    GLContext child(&first, GLContext::kKindShared2d);
    ASSERT_EQ(GLContext::current(), &child);

    GLState::deleteBuffer(buffer);
    EXPECT_EQ(first.glState()->arrayBuffer, 0u) << "the child shares the root's buffers";
    EXPECT_EQ(second.glState()->arrayBuffer, otherBuffer) << "another group's buffer stays bound";

    second.makeCurrent();
    GLState::deleteBuffer(otherBuffer);
    EXPECT_EQ(second.glState()->arrayBuffer, 0u);
}

// A game's renderbuffer wrapper can be finalized after its WebGL context ended, and deletes the
// name with another context of the group current. Had the ended context kept the renderbuffer
// bound, the driver would keep the storage referenced for good: the sanitizer build reports the
// 480x320 depth-stencil storage as lost at exit.
TEST(GLContextShareGroups, RenderbufferDeletedAfterItsContextEndedIsFreed) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    GLContext root(nullptr, GLContext::kKindMain);
    auto game = std::make_unique<GLContext>(&root, GLContext::kKindShared2d);
    const GLuint renderbuffer = GLState::genRenderbuffer();
    GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GLState::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 480, 320);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    game.reset();
    ASSERT_EQ(GLContext::current(), &root);
    GLState::deleteRenderbuffer(renderbuffer);
    EXPECT_EQ(glIsRenderbuffer(renderbuffer), GL_FALSE);
}

}  // namespace
}  // namespace tavix
