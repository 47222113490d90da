/*
 * Tests host-side tables and contexts: the start options built from the host's options and config,
 * the game root per run mode and the cache cleanup, the safe rectangle and cutout flag of the
 * screen adapter, whole-name GL extension lookup, and GL context ids, sharing, teardown and canvas
 * blit orientation. Most tests run over a HostFixture, which is a headless application on virtual
 * time. Table tests loop over rows and stream the row into each failure message, so a failing case
 * names itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "oskit/gl/Pixels.h"
#include "runtime/host/ScreenAdapter.h"
#include "runtime/render/gl/Shared2dContext.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/render/gl/GLContext.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

// The expected map holds exactly seven keys. "nativeRender" set to "NO" through setOption still
// comes out "YES", because the config's value is written over it. "view.childView" is absent from
// the result.
TEST(FrontOptions, ConfigIsWrittenOverTheHostsOptions) {
    hosttest::HostFixture host;
    TavixNativeIOS& front = *host.front;
    front.setOption("nativeRender", "NO");
    front.setOption("view.childView", "x");
    auto options = front.buildStartOptions("http://game/index.html");
    const std::map<std::string, std::string> defaults = {{"Entry", "http://game/index.html"},
                                                         {"fps.logTime", "30"},
                                                         {"nativeRender", "YES"},
                                                         {"nativeGLBatch", "NO"},
                                                         {"loadingTimeout", "0"},
                                                         {"preloadPath", ""},
                                                         {"transparent", "0"}};
    EXPECT_EQ(options, defaults);
    // Changing the config alone changes the next build. A loadingTimeout of 15 comes out as
    // "15000", which is scaled by 1000. A true transparentGameView comes out as "1".
    front.config().loadingTimeout = 15;
    front.config().transparentGameView = true;
    options = front.buildStartOptions("u");
    EXPECT_EQ(options["loadingTimeout"], "15000");
    EXPECT_EQ(options["transparent"], "1");

    // A program's command line sets the two the config holds through it, so they hold at start.
    front.setStartOption("nativeRender", "no");
    // Start options are normalised for the two config-held keys: "no" becomes "NO" and "true"
    // becomes "YES". "logToFile" is not one of them, so its value passes through as the text
    // "true".
    front.setStartOption("nativeGLBatch", "true");
    front.setStartOption("logToFile", "true");
    options = front.buildStartOptions("u");
    EXPECT_EQ(options["nativeRender"], "NO");
    EXPECT_EQ(options["nativeGLBatch"], "YES");
    EXPECT_EQ(options["logToFile"], "true");
}

// Mode 0 appends "games/" after making sure the base ends in one slash, so "/lib" and "/lib/" both
// give "/lib/games/". Modes 1, 2 and the unlisted 7 give the base with a trailing slash. An empty
// base in mode 0 gives "/games/".
TEST(GameRoot, WorkDirectoryPerRunMode) {
    const struct {
        const char* base;
        int mode;
        const char* root;
    } rows[] = {
        {"/lib", 0, "/lib/games/"}, {"/lib/", 0, "/lib/games/"}, {"/cache", 1, "/cache/"},
        {"/cache/", 2, "/cache/"},  {"", 0, "/games/"},          {"/x", 7, "/x/"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TavixNativePlayer_ios::gameRootPath(row.base, row.mode), row.root)
            << row.base << " " << row.mode;
    }
}

TEST(GameRoot, CleanGameCacheRemovesTheCacheInUseAndKeepsTheBase) {
    oskit::apptest::TemporaryDirectory dir;
    const std::string base = dir.path() + "/custom";
    for (const char* sub : {"/games/a", "/cache/b", "/tmp/c", "/user/d"}) {
        std::filesystem::create_directories(base + sub);
    }
    // Both options are process-wide, so cleanGameCache reads its base and mode from them rather
    // than from arguments.
    setOptionString("cachePath", base);
    setOptionString("runtime.mode", "1");
    // In mode 1 the cache and tmp folders go, while games and user stay. In mode 0 below, games
    // goes and user still stays.
    TavixNativePlayer_ios::cleanGameCache();
    EXPECT_FALSE(std::filesystem::exists(base + "/cache"));
    EXPECT_FALSE(std::filesystem::exists(base + "/tmp"));
    EXPECT_TRUE(std::filesystem::exists(base + "/user/d"));
    EXPECT_TRUE(std::filesystem::exists(base + "/games/a"));
    setOptionString("runtime.mode", "0");
    TavixNativePlayer_ios::cleanGameCache();
    EXPECT_FALSE(std::filesystem::exists(base + "/games"));
    EXPECT_TRUE(std::filesystem::exists(base + "/user/d"));
    // Options persist across tests in the process, so cachePath and runtime.mode are cleared here.
    NativeOptions::clear();
}

TEST(ScreenAdapterRules, NotchAndOrientationRectangles) {
    // Each row traces the notched insets into a rectangle. Portrait without notch mode trims 44
    // off the top: 812 - 44 = 768. Orientation 3 moves the origin right by 44 and leaves width
    // 768. Orientation 4 keeps x at 0 and trims 30: 812 - 30 = 782. Notch mode keeps the full
    // bounds and reports a cutout. With a zero third inset, nothing is trimmed and there is no
    // cutout.
    const SafeAreaInsets notched{44, 44, 34, 30};
    const struct {
        const char* name;
        ScreenRect bounds;
        int orientation;
        SafeAreaInsets insets;
        bool notch;
        ScreenRect safe;
        bool cutout;
    } rows[] = {
        {"portrait, no notch mode", {0, 0, 375, 812}, 1, notched, false, {0, 44, 375, 768}, false},
        {"portrait, notch mode", {0, 0, 375, 812}, 1, notched, true, {0, 0, 375, 812}, true},
        {"landscape 3 moves right", {0, 0, 812, 375}, 3, notched, false, {44, 0, 768, 375}, false},
        {"landscape 4 loses the right", {0, 0, 812, 375}, 4, notched, false, {0, 0, 782, 375}, false},
        {"no bottom inset, no cut", {0, 0, 375, 667}, 1, {20, 0, 0, 0}, false, {0, 0, 375, 667}, false},
    };
    for (const auto& row : rows) {
        // hasCutout and getPortraitWidth are static process values, so each row starts from a
        // reset or it would see the previous row's results.
        ScreenAdapter::resetProcessValues();
        ScreenInfo screen{row.bounds, row.orientation, row.insets};
        // The adapter starts from a 1 x 1 screen, so the row's screen reaches it only through
        // update.
        ScreenAdapter adapter(ScreenInfo{{0, 0, 1, 1}, 1, {}});
        adapter.update(row.notch, screen);
        EXPECT_EQ(adapter.safeRect(), row.safe) << row.name;
        EXPECT_EQ(ScreenAdapter::hasCutout(), row.cutout) << row.name;
        // The portrait width is the shorter side: 375 for both 375 x 812 and 812 x 375.
        EXPECT_FLOAT_EQ(ScreenAdapter::getPortraitWidth(), std::min(row.bounds.width, row.bounds.height))
            << row.name;
    }
    ScreenAdapter::resetProcessValues();
}

TEST(GLContexts, HasGLExtensionMatchesWholeNames) {
    const struct {
        const char* text;
        const char* name;
        bool found;
    } rows[] = {
        {"GL_A GL_B", "GL_B", true}, {"GL_A GL_B", "GL_A", true}, {"GL_AB GL_B", "GL_A", false},
        {"GL_ABC", "GL_AB", false},  {nullptr, "GL_A", false},    {"GL_X GL_AB GL_A", "GL_A", true},
    };
    for (const auto& row : rows) {
        // Names match only as whole space-separated words. "GL_A" is not found inside "GL_AB" or
        // "GL_ABC", but it is found after a prefix-only candidate in "GL_X GL_AB GL_A". Null text
        // gives false.
        EXPECT_EQ(hasGLExtension(row.text, row.name), row.found)
            << (row.text ? row.text : "null") << " " << row.name;
    }
}

TEST(GLContexts, IdsCountUpAndChildrenShareTheRootsObjects) {
    hosttest::HostFixture host;
    iOSNativeContext* context = host.context();
    // The id is peeked before the first getShared2dContext call. The shared context taking exactly
    // that id shows it is created by that call, after the root.
    const int next = GLContext::peekNextId();
    EXPECT_LT(context->glContext()->id(), next);
    Shared2dContext* shared = context->getShared2dContext();
    EXPECT_EQ(shared->glContext()->id(), next);
    EXPECT_EQ(shared->glContext()->kind(), GLContext::kKindShared2d);
    EXPECT_EQ(context->glContext()->childCount(), 1);
    // Creating the shared context leaves it as the current context.
    EXPECT_EQ(GLContext::current(), shared->glContext());
    // The child's texture is visible from the root: they share objects.
    context->glContext()->makeCurrent();
    EXPECT_TRUE(glIsTexture(shared->texture()));
}

TEST(GLContexts, ContextWithSharedTwoDIsDestroyedCleanly) {
    // The shared 2D context and canvases go before the main GL context they point into.
    hosttest::HostFixture host;
    host.startGame();
    host.context()->getShared2dContext();
    // One tick runs a frame with the shared context alive before destroy.
    host.ticks(1);
    host.front->destroy();
    // After teardown, no context stays current.
    EXPECT_EQ(GLContext::current(), nullptr);
}

TEST(GLContexts, CanvasBlitShowsTheTopRowAtTheTop) {
    hosttest::HostFixture host;
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    // drawFrames = 0 stops the game's onTick from clearing the screen red. Otherwise a red top row
    // would pass whatever the blit did.
    host.eval("drawFrames = 0; var screenGL = tavix_native.createWebGLContext();");
    iOSNativeContext* context = host.context();
    // GL calls from the test run between enterEAGLContext and exitEAGLContext, with the root
    // context current.
    host.player()->enterEAGLContext();
    context->glContext()->makeCurrent();
    // A 1 x 2 texture: first row (v = 0) red, second row green.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The canvas is drawn twice with different flip flags. blitFlip then reports the first flag,
    // true.
    context->glContext()->drawCanvasToScreen(texture, true);
    context->glContext()->drawCanvasToScreen(texture, false);
    EXPECT_TRUE(context->glContext()->blitFlip()) << "the first flip stays";
    ASSERT_NE(context->glContext()->target(), nullptr) << "a target, so the blit runs at the frame's end";
    // endFrame performs the pending blit into the default framebuffer, which is read back right
    // after.
    context->glContext()->endFrame();
    iOSGLContext* gl = context->glContext();
    const oskit::gl::Image image =
        oskit::gl::readFramebuffer(gl->getDefaultFramebuffer(), gl->storageWidth(), gl->storageHeight());
    host.player()->exitEAGLContext();
    ASSERT_FALSE(image.empty());
    // Channel 0 is red at row 0 and channel 1 is green at the last row, so the texture's first row
    // lands at the top of the screen.
    EXPECT_EQ(image.pixel(0, 0)[0], 255) << "top is the texture's first row";
    EXPECT_EQ(image.pixel(0, image.height - 1)[1], 255) << "bottom is its last row";
    host.player()->enterEAGLContext();
    glDeleteTextures(1, &texture);
    host.player()->exitEAGLContext();
}

}  // namespace
}  // namespace tavix
