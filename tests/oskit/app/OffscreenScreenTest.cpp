#include "oskit/app/OffscreenScreen.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"

using namespace oskit;

namespace {

// Clears the shown storage through the screen's framebuffer and tells whether its memory holds the
// colour at its first and last pixels once drawn.
bool memoryShowsClear(OffscreenScreen& screen, int width, int height, const unsigned char (&rgba)[4]) {
    const gl::MemoryColorStorage* memory = screen.colorMemory(screen.shownColorStorage(), width, height);
    if (!memory) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer());
    glViewport(0, 0, width, height);
    glClearColor(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const unsigned char* last =
        memory->pixels() + static_cast<size_t>(height - 1) * memory->rowStride() + static_cast<size_t>(width - 1) * 4;
    return std::memcmp(memory->pixels(), rgba, 4) == 0 && std::memcmp(last, rgba, 4) == 0;
}

}  // namespace

// Asked for, every storage of the screen (the first, those made when first lent, all of them again
// after a resize) is drawn into memory of ours, told only for its own size; not asked for, none is.
TEST(OffscreenScreenMemory, EveryStorageIsInOurMemoryThroughAResizeWhenAskedFor) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    auto display = gl::Display::openHeadless();
    gl::Context root(display);
    gl::ContextScope scope(root);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || std::strncmp(renderer, "llvmpipe", 8) != 0) {
        GTEST_SKIP() << "only llvmpipe draws into memory of ours";
    }
    const unsigned char green[4] = {0, 255, 0, 255}, red[4] = {255, 0, 0, 128};
    OffscreenScreen screen;
    screen.attach(root, 63, 45, 3, true);
    EXPECT_TRUE(memoryShowsClear(screen, 63, 45, green));
    ASSERT_NE(screen.colorStorage(2), 0u);
    screen.showColorStorage(2);
    EXPECT_TRUE(memoryShowsClear(screen, 63, 45, red));
    EXPECT_EQ(screen.colorMemory(1, 63, 45), nullptr) << "never lent, never made";

    screen.resize(20, 70);
    EXPECT_EQ(screen.colorMemory(2, 63, 45), nullptr) << "a frame of the old size is not read from the new memory";
    EXPECT_TRUE(memoryShowsClear(screen, 20, 70, green));
    screen.showColorStorage(0);
    EXPECT_TRUE(memoryShowsClear(screen, 20, 70, red));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    screen.detach();

    screen.attach(root, 16, 16, 3, false);
    EXPECT_EQ(screen.colorMemory(0, 16, 16), nullptr);
    screen.detach();
}
