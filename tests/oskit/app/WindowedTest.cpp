// A smoke test of the SDL window back end on a private Xvfb. Skipped when Xvfb is not installed
// or does not come up.

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>

#include "oskit/app/Application.h"
#include "oskit/dispatch/RunLoop.h"
#include "tests/oskit/app/TestSupport.h"

using namespace oskit;

namespace {

class WindowedApplication : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        xvfb = std::make_unique<apptest::Xvfb>();
        if (xvfb->display().empty()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        display = std::make_unique<apptest::ScopedEnvironment>("DISPLAY", xvfb->display());
        wayland = std::make_unique<apptest::ScopedEnvironment>("WAYLAND_DISPLAY", std::nullopt);
    }

    // Runs the loop on real time until `done` or the deadline.
    template <typename Predicate>
    bool runUntil(RunLoop& loop, Predicate done, double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            loop.runOnce(0.01);
        }
        return true;
    }

    std::unique_ptr<apptest::Xvfb> xvfb;
    std::unique_ptr<apptest::ScopedEnvironment> display;
    std::unique_ptr<apptest::ScopedEnvironment> wayland;
};

}  // namespace

TEST_F(WindowedApplication, DrawsPresentsAndReadsBackThroughTheWindowSurface) {
    RunLoop loop;
    ApplicationOptions options;
    options.width = 64;
    options.height = 80;
    options.frames = 3;
    options.runLoop = &loop;
    Application app(options);
    EXPECT_FALSE(app.isHeadless());
    EXPECT_NE(app.window().surface(), nullptr);
    EXPECT_EQ(app.window().framebuffer(), 0u);
    EXPECT_EQ(app.window().pixelWidth(), 64);
    EXPECT_EQ(app.window().pixelHeight(), 80);
    EXPECT_EQ(app.recordingAlertPresenter(), nullptr);

    app.setFrameCallback([&](const FrameTick& tick) {
        EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), app.window().surface()->handle());
        EXPECT_EQ(tick.framebuffer, 0u);
        glClearColor(0.0f, 0.6f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    });
    gl::Image last;
    app.addFrameSink([&](const PresentedFrame& frame) { last = frame.image; });
    app.run();  // frames mode: returns after 3 presented frames
    EXPECT_EQ(app.presentedFrameCount(), 3u);
    ASSERT_EQ(last.width, 64);
    ASSERT_EQ(last.height, 80);
    const auto pixel = last.pixel(10, 70);
    EXPECT_NEAR(pixel[0], 0, 2);
    EXPECT_NEAR(pixel[1], 153, 2);
    EXPECT_NEAR(pixel[2], 102, 2);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(WindowedApplication, ResizeIsReportedAndTheSurfaceFollows) {
    RunLoop loop;
    ApplicationOptions options;
    options.width = 60;
    options.height = 100;
    options.runLoop = &loop;
    Application app(options);
    int resized = 0;
    app.addObserver(AppNotification::DidResize, [&] { ++resized; });
    app.setFrameCallback([](const FrameTick&) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    });
    app.start();
    ASSERT_TRUE(runUntil(loop, [&] { return app.presentedFrameCount() >= 2; }));
    EXPECT_EQ(app.window().orientation(), Orientation::Portrait);
    app.resizeWindow(100, 60);
    ASSERT_TRUE(runUntil(loop, [&] { return resized > 0; }));
    EXPECT_EQ(app.window().pixelWidth(), 100);
    EXPECT_EQ(app.window().pixelHeight(), 60);
    EXPECT_EQ(app.window().orientation(), Orientation::Landscape);
    gl::Image image = app.captureFrame();
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 60);
    app.quit();
}
