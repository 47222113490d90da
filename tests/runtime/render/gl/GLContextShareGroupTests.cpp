// Which state mirrors a deleted buffer reaches: those of contexts sharing its objects, no others.
#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace tavix
