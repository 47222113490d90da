/*
 * Tests the oskit::gl layer over EGL and OpenGL ES 2 on a headless display: string helpers,
 * Display, Context and ContextScope, the owning wrappers for GL names, OffscreenTarget, and pixel
 * readback. The HeadlessGL fixture asks for software rendering once per suite, opens a headless
 * display for each test, and clears the current context afterwards, so no test starts with
 * another's context bound. Contexts become current without a surface. ContextScope switches
 * context and restores the previous one, and each thread keeps a record of its binding, which
 * isCurrent and currentBinding answer from. The threaded-dispatch test runs in a child process,
 * since its request must come before the first display opens.
 */
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "oskit/gl/Objects.h"
#include "oskit/gl/OffscreenTarget.h"
#include "oskit/gl/Pixels.h"
#include "tests/support/ColorNear.h"

using tavix::test::colorNear;
using namespace oskit::gl;

namespace {

class HeadlessGL : public ::testing::Test {
protected:
    // The last argument, 0, keeps a value already in the environment. It is set before any display
    // opens, because the driver reads it then.
    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override { display = Display::openHeadless(); }
    // Without this, a context left current by one test would still be bound when the next test
    // starts.
    void TearDown() override { Context::clearCurrent(); }

    std::shared_ptr<Display> display;
};

}  // namespace

// A name counts only as a whole space-separated word. A longer name that shares its prefix, or one
// that follows other letters, does not match. A null list or an empty name gives false.
TEST(GLHelpers, HasExtensionMatchesWholeWords) {
    EXPECT_TRUE(hasExtension("GL_A GL_B GL_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil"));
    EXPECT_TRUE(hasExtension("GL_OES_packed_depth_stencil GL_B", "GL_OES_packed_depth_stencil"));
    EXPECT_FALSE(hasExtension("GL_OES_packed_depth_stencilX GL_B", "GL_OES_packed_depth_stencil"));
    EXPECT_FALSE(hasExtension("XGL_B", "GL_B"));
    EXPECT_TRUE(hasExtension("XGL_B GL_B", "GL_B"));
    EXPECT_FALSE(hasExtension(nullptr, "GL_B"));
    EXPECT_FALSE(hasExtension("GL_B", ""));
}

TEST(GLHelpers, FlipRowsReversesRowOrder) {
    std::vector<std::uint8_t> pixels = {1, 1, 2, 2, 3, 3};  // 3 rows of one 2-byte pixel
    // Row i swaps with row height − 1 − i in place, so the first and last rows trade and the
    // middle one stays.
    flipRows(pixels.data(), 1, 3, 2);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{3, 3, 2, 2, 1, 1}));
}

TEST(GLHelpers, ErrorNames) {
    EXPECT_EQ(eglErrorName(EGL_BAD_MATCH), "EGL_BAD_MATCH");
    // Codes with no name come out as hex.
    EXPECT_EQ(eglErrorName(0x1234), "0x1234");
    EXPECT_EQ(glErrorName(GL_INVALID_OPERATION), "GL_INVALID_OPERATION");
}

TEST_F(HeadlessGL, DisplayHasAnES2Config) {
    ASSERT_NE(display->handle(), EGL_NO_DISPLAY);
    ASSERT_NE(display->config(), nullptr);
    EXPECT_TRUE(display->isHeadless());
    // major * 10 + minor ≥ 14 asks for EGL 1.4 or later; version 1.5, for example, gives 15.
    EXPECT_GE(display->majorVersion() * 10 + display->minorVersion(), 14);
    EGLint renderable = 0;
    eglGetConfigAttrib(display->handle(), display->config(), EGL_RENDERABLE_TYPE, &renderable);
    EXPECT_TRUE(renderable & EGL_OPENGL_ES2_BIT);
    EGLint depth = 0, stencil = 0;
    eglGetConfigAttrib(display->handle(), display->config(), EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(display->handle(), display->config(), EGL_STENCIL_SIZE, &stencil);
    // The chosen config must offer at least 24 depth bits and 8 stencil bits.
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
}

TEST_F(HeadlessGL, TwoDisplayObjectsShareTheHandleAndOutliveEachOther) {
    // A second open must give the same EGL display, and releasing it must not end the display the
    // first object still uses.
    auto second = Display::openHeadless();
    EXPECT_EQ(second->handle(), display->handle());
    second.reset();
    // The first is still initialised: a context can be made and used.
    Context context(display);
    ContextScope scope(context);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

TEST_F(HeadlessGL, ContextIsGLES2AndCurrentWithoutSurface) {
    Context context(display);
    EXPECT_FALSE(context.isCurrent());
    context.makeCurrent();
    EXPECT_TRUE(context.isCurrent());
    EXPECT_EQ(eglGetCurrentContext(), context.handle());
    // Current with no draw surface: all drawing goes through framebuffer objects.
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // An ES context's version string starts with "OpenGL ES".
    EXPECT_EQ(std::strncmp(version, "OpenGL ES", 9), 0) << version;
    EGLint clientVersion = 0;
    eglQueryContext(display->handle(), context.handle(), EGL_CONTEXT_CLIENT_VERSION, &clientVersion);
    EXPECT_GE(clientVersion, 2);
}

TEST_F(HeadlessGL, ClearAndReadBackTopDown) {
    Context context(display);
    ContextScope scope(context);
    OffscreenTarget target(8, 6);
    EXPECT_EQ(target.width(), 8);
    EXPECT_EQ(target.height(), 6);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(0, 0, 8, 6);
    glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // GL's rows count from the bottom: a scissored clear of the bottom two rows in red.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    // readFramebuffer returns rows top-down, so GL's bottom rows 0–1 become image rows 4–5.
    Image image = readFramebuffer(target.framebuffer(), 8, 6);
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 6);
    ASSERT_EQ(image.rgba.size(), 8u * 6u * 4u);
    // The clear colour 0.2, 0.4, 0.8 scales to 51, 102, 204 out of 255.
    EXPECT_TRUE(colorNear(image.pixel(0, 0), {51, 102, 204, 255}));  // top row
    EXPECT_TRUE(colorNear(image.pixel(7, 3), {51, 102, 204, 255}));
    EXPECT_TRUE(colorNear(image.pixel(0, 4), {255, 0, 0, 255}));  // bottom rows
    EXPECT_TRUE(colorNear(image.pixel(7, 5), {255, 0, 0, 255}));

    // readPixels of a sub-rectangle in GL coordinates: the 2x3 block at (1, 1) straddles the edge.
    Image part = readPixels(1, 1, 2, 3);
    ASSERT_EQ(part.height, 3);
    EXPECT_TRUE(colorNear(part.pixel(0, 0), {51, 102, 204, 255}));  // GL row 3
    EXPECT_TRUE(colorNear(part.pixel(0, 1), {51, 102, 204, 255}));  // GL row 2
    EXPECT_TRUE(colorNear(part.pixel(1, 2), {255, 0, 0, 255}));     // GL row 1
}

TEST_F(HeadlessGL, OffscreenTargetResizes) {
    Context context(display);
    ContextScope scope(context);
    OffscreenTarget target(4, 4);
    // resize must leave a complete framebuffer at the new size.
    target.resize(16, 2);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 16, 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Image image = readFramebuffer(target.framebuffer(), 16, 2);
    EXPECT_TRUE(colorNear(image.pixel(15, 1), {0, 255, 0, 255}));
    // A zero width is refused with a GLError.
    EXPECT_THROW(target.resize(0, 3), GLError);
}

// Opaque storage drops what is drawn into alpha: reads give one. It keeps its opacity through a
// resize and gives it up again on request.
TEST_F(HeadlessGL, OpaqueOffscreenTargetReadsSolid) {
    Context context(display);
    ContextScope scope(context);
    OffscreenTarget target(4, 4);
    auto alphaAfterClear = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, target.width(), target.height());
        // Alpha 0.5 stores as 127.5, and the ±1 tolerance allows either rounding.
        glClearColor(0, 0.5f, 0, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        const Image image = readFramebuffer(target.framebuffer(), target.width(), target.height());
        EXPECT_NEAR(image.pixel(1, 1)[1], 128, 1);
        return static_cast<int>(image.pixel(1, 1)[3]);
    };
    EXPECT_NEAR(alphaAfterClear(), 128, 1);
    // After this call the same clear must read back with alpha 255.
    ASSERT_TRUE(target.setOpaque(true));
    EXPECT_EQ(alphaAfterClear(), 255);
    // The new storage from a resize stays opaque.
    target.resize(8, 2);
    EXPECT_TRUE(target.isOpaque());
    EXPECT_EQ(alphaAfterClear(), 255);
    EXPECT_FALSE(target.setOpaque(false));
    EXPECT_NEAR(alphaAfterClear(), 128, 1);
}

TEST_F(HeadlessGL, ChildContextSharesTexturesWithRoot) {
    Context root(display);
    // child is made to share object names with root, and each reports its share parent.
    Context child(display, &root);
    EXPECT_EQ(child.shareParent(), &root);
    EXPECT_EQ(root.shareParent(), nullptr);

    // The child makes a texture and draws into it through its own framebuffer.
    GLuint textureName = 0;
    {
        ContextScope scope(child);
        Texture texture;
        glBindTexture(GL_TEXTURE_2D, texture.id());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        Framebuffer fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 4, 4);
        glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();  // the child's work is complete before the root samples it
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // release gives up ownership, so the Texture destructor at the end of this scope leaves
        // the name alive.
        textureName = texture.release();  // keep it for the root
    }

    // The root sees the same texture name: attach it to a framebuffer of its own and read it back.
    {
        ContextScope scope(root);
        EXPECT_EQ(glIsTexture(textureName), GL_TRUE);
        // adopt takes over the name, so its destructor at the end of this scope deletes the
        // texture.
        Texture texture = Texture::adopt(textureName);
        Framebuffer fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        Image image = readPixels(0, 0, 4, 4);
        // The channel written as 0.5 reads back as 128.
        EXPECT_TRUE(colorNear(image.pixel(0, 0), {255, 128, 0, 255}));
        EXPECT_TRUE(colorNear(image.pixel(3, 3), {255, 128, 0, 255}));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Deleting it in the root deletes it for the child too.
    }
    {
        ContextScope scope(child);
        // The deletion in root is visible in child, since they share one name space.
        EXPECT_EQ(glIsTexture(textureName), GL_FALSE);
    }
}

TEST_F(HeadlessGL, UnsharedContextDoesNotSeeTheTexture) {
    Context first(display);
    Context second(display);
    GLuint name = 0;
    ContextScope outer(first);
    Texture texture;
    glBindTexture(GL_TEXTURE_2D, texture.id());
    name = texture.id();
    {
        ContextScope scope(second);
        // An unshared context has its own name space, so the name is unknown there.
        EXPECT_EQ(glIsTexture(name), GL_FALSE);
    }
    // Leaving the inner scope made first current again, and it still owns the texture.
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
}

TEST_F(HeadlessGL, ContextScopeRestoresNoContext) {
    Context context(display);
    ASSERT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    {
        ContextScope scope(context);
        EXPECT_EQ(eglGetCurrentContext(), context.handle());
    }
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(HeadlessGL, ContextScopesNest) {
    Context root(display);
    Context child(display, &root);
    Context other(display);
    // root is made current without a scope, so the outermost scope must restore it at its end.
    root.makeCurrent();
    {
        ContextScope a(child);
        EXPECT_EQ(eglGetCurrentContext(), child.handle());
        {
            ContextScope b(other);
            EXPECT_EQ(eglGetCurrentContext(), other.handle());
            {
                // Entering a scope for the context that is already current must still restore the
                // right context on exit.
                ContextScope c(other);  // the same context again
                EXPECT_EQ(eglGetCurrentContext(), other.handle());
                {
                    ContextScope d(root);
                    EXPECT_EQ(eglGetCurrentContext(), root.handle());
                }
                EXPECT_EQ(eglGetCurrentContext(), other.handle());
            }
            EXPECT_EQ(eglGetCurrentContext(), other.handle());
        }
        EXPECT_EQ(eglGetCurrentContext(), child.handle());
        // The restored binding keeps the same display and no surface.
        EXPECT_EQ(eglGetCurrentDisplay(), display->handle());
        EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
    }
    EXPECT_EQ(eglGetCurrentContext(), root.handle());
}

TEST_F(HeadlessGL, ScopeKeepsGLStateOfEachContext) {
    // Each context has its own state: the clear colour set in one is not seen in the other.
    Context root(display);
    Context child(display, &root);
    ContextScope a(root);
    glClearColor(0.25f, 0, 0, 1);
    {
        ContextScope b(child);
        GLfloat color[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
        // child has its own state, so its clear colour is still the default 0.
        EXPECT_FLOAT_EQ(color[0], 0.0f);
    }
    GLfloat color[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
}

TEST_F(HeadlessGL, DestroyingTheCurrentContextReleasesIt) {
    auto context = std::make_unique<Context>(display);
    context->makeCurrent();
    EXPECT_TRUE(context->isCurrent());
    // Destroying a current context must leave the thread with no context bound.
    context.reset();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

// EGL's own view of the calling thread, to hold the recorded binding against.
Binding eglBinding() {
    // When no context is current, the display and surfaces keep their defaults, so the result
    // equals Binding{}.
    Binding binding;
    binding.context = eglGetCurrentContext();
    if (binding.context != EGL_NO_CONTEXT) {
        binding.display = eglGetCurrentDisplay();
        binding.draw = eglGetCurrentSurface(EGL_DRAW);
        binding.read = eglGetCurrentSurface(EGL_READ);
    }
    return binding;
}

TEST_F(HeadlessGL, RecordedBindingFollowsEverySwitch) {
    Context root(display);
    Context child(display, &root);
    EXPECT_EQ(currentBinding(), eglBinding());
    root.makeCurrent();
    EXPECT_EQ(currentBinding(), eglBinding());
    EXPECT_EQ(currentBinding().context, root.handle());
    {
        ContextScope scope(child);
        EXPECT_EQ(currentBinding(), eglBinding());
        EXPECT_TRUE(child.isCurrent());
        EXPECT_FALSE(root.isCurrent());
    }
    EXPECT_EQ(currentBinding(), eglBinding());
    EXPECT_TRUE(root.isCurrent());
    Context::clearCurrent();
    // clearCurrent empties both the record and EGL's own binding.
    EXPECT_EQ(currentBinding(), Binding{});
    EXPECT_EQ(eglBinding(), Binding{});
    {
        auto gone = std::make_unique<Context>(display);
        gone->makeCurrent();
        // A current context destroyed inside a scope leaves the record empty, with nothing
        // dangling.
        gone.reset();
    }
    EXPECT_EQ(currentBinding(), Binding{});
    EXPECT_EQ(eglBinding(), Binding{});
}

// A switch made through EGL directly is not seen (that is the point: no EGL query per check)
// until the record is dropped; each thread has a record of its own.
TEST_F(HeadlessGL, RecordedBindingIsPerThreadAndCanBeForgotten) {
    Context root(display);
    root.makeCurrent();
    // A call straight to EGL skips the record, so isCurrent still answers true from the stale
    // record.
    eglMakeCurrent(display->handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_TRUE(root.isCurrent());
    // Dropping the record makes the next check ask EGL again.
    forgetCurrentBinding();
    EXPECT_FALSE(root.isCurrent());
    EXPECT_EQ(currentBinding(), eglBinding());
    root.makeCurrent();
    EXPECT_EQ(eglGetCurrentContext(), root.handle());

    // Preset to a non-empty binding, so the other thread's read must overwrite it.
    Binding seenElsewhere{display->handle(), root.handle(), EGL_NO_SURFACE, EGL_NO_SURFACE};
    // A new thread starts with no record, so it sees an empty binding.
    std::thread([&] { seenElsewhere = currentBinding(); }).join();
    EXPECT_EQ(seenElsewhere, Binding{});
    // The main thread's record is untouched by the other thread.
    EXPECT_TRUE(root.isCurrent());
}

TEST_F(HeadlessGL, ContextNeedsADisplay) {
    Context root(display);
    Context::clearCurrent();
    // A child can be made even when its root is not current.
    EXPECT_NO_THROW(Context(display, &root));
    // A null display is refused with a GLError.
    EXPECT_THROW(Context(nullptr), GLError);
}

TEST_F(HeadlessGL, GLNamesAreMoveOnlyAndDeleteTheirName) {
    Context context(display);
    ContextScope scope(context);
    Renderbuffer a;
    const GLuint name = a.id();
    ASSERT_NE(name, 0u);
    glBindRenderbuffer(GL_RENDERBUFFER, name);  // a bound name exists for glIsRenderbuffer
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    Renderbuffer b = std::move(a);
    // The moved-from object holds 0, so only b deletes the name.
    EXPECT_EQ(a.id(), 0u);
    EXPECT_EQ(b.id(), name);
    EXPECT_EQ(glIsRenderbuffer(name), GL_TRUE);
    // reset deletes the name at once.
    b.reset();
    EXPECT_EQ(glIsRenderbuffer(name), GL_FALSE);
    // none() converts to false.
    EXPECT_FALSE(Framebuffer::none());
}

TEST_F(HeadlessGL, FramebufferBindingScopeRestores) {
    Context context(display);
    ContextScope scope(context);
    OffscreenTarget target(2, 2);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    {
        // Binds 0 for the scope and puts the earlier binding back on exit.
        FramebufferBindingScope binding(0);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
    }
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), target.framebuffer());
}

namespace {

// The names of this process's threads.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    // On Linux, /proc/self/task has one entry per thread, and its comm file holds that thread's
    // name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// Threaded dispatch on: a child context draws into a shared texture and only flushes, the root
// context reads it back. True when the pixels arrived, the driver runs a dispatch thread and the
// variables the request set are recorded as this process's own. Everything it makes is gone when
// it returns.
bool threadedDrawReadsBack() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // A value the user gave is the user's, not the request's.
    std::vector<std::string> requested;
    // Only variables missing from the environment are expected in processOnlyVariables, in this
    // order.
    for (const char* name : {"mesa_glthread", "MESA_DEBUG"}) {
        if (!std::getenv(name)) {
            requested.emplace_back(name);
        }
    }
    // The request must come before the display opens, since the driver reads it then.
    Display::requestThreadedDispatch();
    auto display = Display::openHeadless();
    Context root(display);
    Context child(display, &root);
    GLuint textureName = 0;
    {
        ContextScope scope(child);
        Texture texture;
        glBindTexture(GL_TEXTURE_2D, texture.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        Framebuffer fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
        glViewport(0, 0, 8, 8);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 4, 8);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Only a flush, no finish: the root's read must still see the finished clears through the
        // shared texture.
        glFlush();  // as a frame's present: no wait
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        textureName = texture.release();
    }
    bool pixels = false;
    {
        ContextScope scope(root);
        Texture texture = Texture::adopt(textureName);
        Framebuffer fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
        Image image = readPixels(0, 0, 8, 8);
        pixels =
            colorNear(image.pixel(0, 0), {255, 0, 0, 255}) && colorNear(image.pixel(7, 7), {0, 0, 255, 255});
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const auto names = threadNames();
    const bool threaded = std::any_of(names.begin(), names.end(), [](const std::string& name) {
        // A thread whose name contains ":gl" is taken as the dispatch thread.
        return name.find(":gl") != std::string::npos;
    });
    // What the request set is this process's own: the programs it starts leave it out.
    const bool own = Display::processOnlyVariables() == requested;
    // The parent test matches this stderr line.
    std::fprintf(stderr, "pixels %s, dispatch thread %s, %s\n", pixels ? "right" : "wrong",
                 threaded ? "yes" : "no", own ? "options kept to this process" : "options not recorded");
    return pixels && threaded && own;
}

}  // namespace

TEST(ThreadedDispatch, SharedTextureReadsBackAcrossContexts) {
    // A fresh process: the driver reads the request when the first display opens.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The driver is not provoked into its notice about an option overridden by the environment.
    EXPECT_EXIT(std::exit(threadedDrawReadsBack() ? 0 : 1), ::testing::ExitedWithCode(0),
                ::testing::AllOf(
                    ::testing::HasSubstr("pixels right, dispatch thread yes, options kept to this process"),
                    ::testing::Not(::testing::HasSubstr("ATTENTION"))));
}
