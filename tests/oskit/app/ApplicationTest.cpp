/*
 * Drives Application headless on a virtual clock and run loop, with an offscreen EGL framebuffer
 * as the window. The frame clock refreshes 60 times per second of loop time. Each tick calls the
 * frame callback with the root context current and the window framebuffer bound. A frame whose
 * callback returns true is presented, counted and passed to the frame sinks as a top-down image.
 * Other tests cover active, memory-warning, resize and quit notifications, touches, alerts, shared
 * contexts and the window's colour storages. Application::current is set by construction and
 * cleared by destruction.
 */
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "oskit/app/Application.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/gl/Objects.h"
#include "oskit/gl/Pixels.h"
#include "tests/support/ColorNear.h"

using namespace oskit;

namespace {

class HeadlessApplication : public ::testing::Test {
protected:
    // Software rendering lets the suite run without a GPU; the final 0 keeps any value the
    // environment already has.
    static void SetUpTestSuite() { ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }

    // A frames value above 0 turns on frames mode, which stops once that many frames have been
    // presented.
    ApplicationOptions options(int frames = 0) {
        ApplicationOptions o;
        o.headless = true;
        o.width = 32;
        o.height = 48;
        o.frames = frames;
        o.runLoop = &loop;
        return o;
    }

    // Returns true so a callback can end with it and have its frame presented.
    static bool clearTo(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }

    // Applications built from options() share this clock and loop, so time moves only when a test
    // calls advance or runUntilIdle.
    VirtualClock clock;
    RunLoop loop{clock};
};

using tavix::test::colorNear;

}  // namespace

TEST_F(HeadlessApplication, OpensHeadlessWithTheConfiguredPixelSize) {
    ApplicationOptions o = options();
    // Scale 2 turns the 32 by 48 point size into 64 by 96 pixels. Headless, there is a framebuffer
    // but no surface.
    o.scale = 2.0;
    Application app(o);
    EXPECT_TRUE(app.isHeadless());
    EXPECT_EQ(Application::current(), &app);
    EXPECT_EQ(&app.runLoop(), &loop);
    EXPECT_EQ(app.window().pixelWidth(), 64);
    EXPECT_EQ(app.window().pixelHeight(), 96);
    EXPECT_DOUBLE_EQ(app.window().pointWidth(), 32.0);
    EXPECT_DOUBLE_EQ(app.window().scale(), 2.0);
    EXPECT_EQ(app.window().orientation(), Orientation::Portrait);
    EXPECT_NE(app.window().framebuffer(), 0u);
    EXPECT_EQ(app.window().surface(), nullptr);
    EXPECT_NE(app.recordingAlertPresenter(), nullptr);
    EXPECT_EQ(&app.alertPresenter(), app.recordingAlertPresenter());
    EXPECT_FALSE(app.isActive());
    EXPECT_FALSE(app.isRunning());
}

TEST_F(HeadlessApplication, CurrentIsClearedWhenDestroyed) {
    {
        Application app(options());
        EXPECT_EQ(Application::current(), &app);
    }
    EXPECT_EQ(Application::current(), nullptr);
    // Destruction also leaves no EGL context current on this thread.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(HeadlessApplication, ClockTicksSixtyTimesPerSecond) {
    Application app(options());
    int ticks = 0;
    std::vector<std::uint64_t> indices;
    app.setFrameCallback([&](const FrameTick& tick) {
        ++ticks;
        indices.push_back(tick.index);
        return clearTo(0, 0, 0);
    });
    app.start();
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(app.isActive());
    // One second gives ticks 0 through 59; nine more seconds make 600, and half a second adds 30.
    loop.advance(1.0);
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(app.presentedFrameCount(), 60u);
    ASSERT_EQ(indices.size(), 60u);
    EXPECT_EQ(indices.front(), 0u);
    EXPECT_EQ(indices.back(), 59u);
    loop.advance(9.0);
    EXPECT_EQ(ticks, 600);
    loop.advance(0.5);
    EXPECT_EQ(ticks, 630);
}

TEST_F(HeadlessApplication, TickSeesTheLoopTimeAndTheFramebufferBoundWithTheRootContextCurrent) {
    Application app(options());
    std::vector<double> times;
    app.setFrameCallback([&](const FrameTick& tick) {
        times.push_back(tick.time);
        EXPECT_TRUE(app.rootContext().isCurrent());
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), tick.framebuffer);
        EXPECT_EQ(tick.framebuffer, app.window().framebuffer());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The viewport already covers the full 32 by 48 pixels when the callback runs.
        EXPECT_EQ(viewport[2], 32);
        EXPECT_EQ(viewport[3], 48);
        EXPECT_EQ(tick.pixelWidth, 32);
        EXPECT_EQ(tick.pixelHeight, 48);
        return clearTo(0, 0, 0);
    });
    app.start();
    // Three refresh periods give three ticks. The first comes one period after start, at 1/60 s,
    // and the third at 3/60 s.
    loop.advance(3.0 / 60.0);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(times[2], 3.0 / 60.0, 1e-6);
    // Outside a frame the previous (no) context is current again.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(HeadlessApplication, FrameIntervalTicksEveryNthRefresh) {
    Application app(options());
    int ticks = 0;
    app.setFrameCallback([&](const FrameTick&) { return ++ticks, true; });
    // With interval 2 the clock still refreshes 60 times a second but ticks on every second
    // refresh, giving 30. Interval 3 over the next 60 refreshes adds 20, for 50.
    app.frameClock().setFrameInterval(2);
    app.start();
    loop.advance(1.0);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(app.frameClock().refreshCount(), 60u);
    app.frameClock().setFrameInterval(3);
    loop.advance(1.0);
    EXPECT_EQ(ticks, 50);
}

TEST_F(HeadlessApplication, FramesModeStopsAfterNFrames) {
    Application app(options(5));
    int ticks = 0;
    app.setFrameCallback([&](const FrameTick&) { return ++ticks, clearTo(1, 0, 0); });
    app.start();
    loop.runUntilIdle();  // as fast as possible: no time passes
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(app.presentedFrameCount(), 5u);
    EXPECT_FALSE(app.isRunning());
    // Frames mode does not wait on the clock: five frames pass with time still at 0. Once stopped,
    // advancing the clock brings no further ticks.
    EXPECT_DOUBLE_EQ(clock.now(), 0.0);
    loop.advance(1.0);
    EXPECT_EQ(ticks, 5);
}

TEST_F(HeadlessApplication, RunReturnsAfterTheLastFrameInFramesMode) {
    Application app(options(4));
    int ticks = 0;
    app.setFrameCallback([&](const FrameTick&) { return ++ticks, clearTo(0, 1, 0); });
    // run drives the loop itself and returns after the fourth frame.
    app.run();
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(app.isRunning());
}

TEST_F(HeadlessApplication, FramesThatDrawNothingAreNotPresentedOrCounted) {
    Application app(options(2));
    int ticks = 0;
    app.setFrameCallback([&](const FrameTick&) { return ++ticks % 2 == 0; });  // every other tick draws
    int sinkCalls = 0;
    app.addFrameSink([&](const PresentedFrame&) { ++sinkCalls; });
    app.start();
    loop.runUntilIdle();
    // Frames mode counts presented frames, so reaching 2 takes 4 ticks. Ticks 1 and 3 return false
    // and are neither presented nor given to sinks.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(app.presentedFrameCount(), 2u);
    EXPECT_EQ(sinkCalls, 2);
}

TEST_F(HeadlessApplication, FrameSinkReceivesTheClearColourTopDown) {
    Application app(options(3));
    app.setFrameCallback([&](const FrameTick& tick) {
        glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // A red band across the top 8 rows (GL rows count from the bottom).
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, tick.pixelHeight - 8, tick.pixelWidth, 8);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return true;
    });
    std::vector<std::uint64_t> numbers;
    gl::Image last;
    app.addFrameSink([&](const PresentedFrame& frame) {
        numbers.push_back(frame.number);
        last = frame.image;
    });
    std::vector<std::uint64_t> onlySecond;
    // The second argument filters by frame number. Numbers start at 1, so only the second
    // presented frame reaches this sink.
    app.addFrameSink([&](const PresentedFrame& frame) { onlySecond.push_back(frame.number); },
                     [](std::uint64_t number) { return number == 2; });
    app.start();
    loop.runUntilIdle();
    EXPECT_EQ(numbers, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(onlySecond, (std::vector<std::uint64_t>{2}));
    ASSERT_EQ(last.width, 32);
    ASSERT_EQ(last.height, 48);
    // Row 0 of the image is the top, so rows 0 to 7 hold the red band and row 8 down holds the
    // clear colour, where 0.2, 0.4 and 0.8 read back as 51, 102 and 204.
    EXPECT_TRUE(colorNear(last.pixel(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(last.pixel(31, 7), {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(last.pixel(0, 8), {51, 102, 204, 255}));
    EXPECT_TRUE(colorNear(last.pixel(31, 47), {51, 102, 204, 255}));
}

TEST_F(HeadlessApplication, RemovedSinkGetsNoMoreFrames) {
    Application app(options(3));
    app.setFrameCallback([](const FrameTick&) { return clearTo(0, 0, 1); });
    int calls = 0;
    Application::SinkId id = 0;
    // The sink removes itself during its own call: it sees the first frame and none after.
    id = app.addFrameSink([&](const PresentedFrame&) {
        ++calls;
        app.removeFrameSink(id);
    });
    app.start();
    loop.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(HeadlessApplication, CaptureFrameDrawsWithoutPresenting) {
    Application app(options());
    app.setFrameCallback([](const FrameTick&) { return clearTo(0, 1, 0); });
    // captureFrame runs the callback once and reads the picture back but presents nothing, so the
    // presented count stays 0.
    gl::Image image = app.captureFrame();
    ASSERT_EQ(image.width, 32);
    EXPECT_TRUE(colorNear(image.pixel(16, 16), {0, 255, 0, 255}));
    EXPECT_EQ(app.presentedFrameCount(), 0u);
}

// The shown picture is read without a frame drawn for it once one was presented, after the run
// too; before any, one is drawn.
TEST_F(HeadlessApplication, ShownFrameReadsThePresentedPictureWithoutDrawing) {
    Application app(options(2));
    int drawn = 0;
    app.setFrameCallback([&](const FrameTick&) {
        ++drawn;
        // Draw 1 clears red, draw 2 green and draw 3 blue, so the pixel tells which draw made an
        // image.
        return clearTo(drawn == 1, drawn == 2, drawn == 3);
    });
    const gl::Image first = app.shownFrame();
    EXPECT_EQ(drawn, 1);
    ASSERT_EQ(first.width, 32);
    EXPECT_TRUE(colorNear(first.pixel(16, 16), {255, 0, 0, 255}));
    app.run();
    ASSERT_EQ(drawn, 3);
    ASSERT_EQ(app.presentedFrameCount(), 2u);
    // In frames mode, run presents draws 2 and 3, so the picture read back here is the blue one.
    const gl::Image shown = app.shownFrame();
    EXPECT_EQ(drawn, 3) << "no frame drawn for it";
    ASSERT_EQ(shown.height, 48);
    EXPECT_TRUE(colorNear(shown.pixel(16, 16), {0, 0, 255, 255}));
}

TEST_F(HeadlessApplication, WithoutACallbackFramesAreBlack) {
    Application app(options(1));
    gl::Image last;
    app.addFrameSink([&](const PresentedFrame& frame) { last = frame.image; });
    app.start();
    loop.runUntilIdle();
    // With no callback set, frames are still presented, cleared to opaque black.
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(colorNear(last.pixel(3, 3), {0, 0, 0, 255}));
}

TEST_F(HeadlessApplication, ActiveNotificationsAndTheClockKeepsTicking) {
    Application app(options());
    std::vector<std::string> log;
    app.addObserver(AppNotification::DidBecomeActive,
                    [&] { log.push_back(std::string("active:") + (app.isActive() ? "yes" : "no")); });
    app.addObserver(AppNotification::WillResignActive,
                    [&] { log.push_back(std::string("resign:") + (app.isActive() ? "yes" : "no")); });
    int drawn = 0;
    int ticks = 0;
    app.setFrameCallback([&](const FrameTick&) {
        ++ticks;
        if (!app.isActive()) {
            return false;  // the ticker's rule: no frame while inactive
        }
        ++drawn;
        return clearTo(0, 0, 0);
    });
    app.start();
    // start makes the app active and notifies before returning, and isActive is already true
    // inside the observer.
    EXPECT_EQ(log, (std::vector<std::string>{"active:yes"}));
    loop.advance(0.5);
    app.setActive(false);
    app.setActive(false);  // no change, no notification
    loop.advance(0.5);
    app.setActive(true);
    loop.advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"active:yes", "resign:yes", "active:yes"}));
    // Ticks continue through all 1.5 seconds, giving 90. Only the two active half-seconds draw,
    // giving 60, and only those frames are presented.
    EXPECT_EQ(ticks, 90);
    EXPECT_EQ(drawn, 60);
    EXPECT_EQ(app.presentedFrameCount(), 60u);
}

TEST_F(HeadlessApplication, MemoryWarningAndObserverRemoval) {
    Application app(options());
    int first = 0;
    int second = 0;
    Application::ObserverId secondId = 0;
    app.addObserver(AppNotification::DidReceiveMemoryWarning, [&] {
        ++first;
        app.removeObserver(secondId);  // removed before its turn: not called
    });
    secondId = app.addObserver(AppNotification::DidReceiveMemoryWarning, [&] { ++second; });
    // Observers run in the order added. The first removes the second during the first warning, so
    // the second runs on neither warning.
    app.simulateMemoryWarning();
    app.simulateMemoryWarning();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST_F(HeadlessApplication, ResizeStandsForRotation) {
    Application app(options());
    int resized = 0;
    app.addObserver(AppNotification::DidResize, [&] { ++resized; });
    EXPECT_EQ(app.window().orientation(), Orientation::Portrait);
    // Going from 32 by 48 to 48 by 32 makes the window wider than tall, so Landscape, and posts
    // one DidResize. Repeating the same size posts nothing.
    app.resizeWindow(48, 32);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(app.window().pixelWidth(), 48);
    EXPECT_EQ(app.window().pixelHeight(), 32);
    EXPECT_EQ(app.window().orientation(), Orientation::Landscape);
    app.resizeWindow(48, 32);  // unchanged
    EXPECT_EQ(resized, 1);

    app.setFrameCallback([](const FrameTick&) { return clearTo(1, 1, 0); });
    // The capture uses the new size, so the bottom-right pixel is at 47, 31.
    gl::Image image = app.captureFrame();
    EXPECT_EQ(image.width, 48);
    EXPECT_EQ(image.height, 32);
    EXPECT_TRUE(colorNear(image.pixel(47, 31), {255, 255, 0, 255}));
}

TEST_F(HeadlessApplication, QuitRequestNotifiesThenStops) {
    Application app(options());
    std::vector<std::string> log;
    app.addObserver(AppNotification::QuitRequested,
                    [&] { log.push_back(app.isRunning() ? "quit-requested while running" : "late"); });
    int ticks = 0;
    app.setFrameCallback([&](const FrameTick&) { return ++ticks, true; });
    app.start();
    loop.advance(0.1);
    const int before = ticks;
    // Observers are told while the app is still running. It stops afterwards, and further loop
    // time brings no ticks.
    app.requestQuit();
    EXPECT_EQ(log, (std::vector<std::string>{"quit-requested while running"}));
    EXPECT_FALSE(app.isRunning());
    loop.advance(1.0);
    EXPECT_EQ(ticks, before);
}

TEST_F(HeadlessApplication, TouchesReachTheHandlerWithTheLoopTime) {
    Application app(options());
    std::vector<TouchEvent> seen;
    app.setTouchHandler([&](const TouchEvent& event) { seen.push_back(event); });
    // The handler receives the loop clock's time, 2.5, as the timestamp, though the injected event
    // never set one.
    clock.set(2.5);
    TouchEvent event;
    event.phase = TouchPhase::Moved;
    event.touches = {Touch{7, 3.5f, 4.5f}};
    app.injectTouch(event);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, TouchPhase::Moved);
    EXPECT_EQ(seen[0].touches[0].id, 7);
    EXPECT_FLOAT_EQ(seen[0].touches[0].y, 4.5f);
    EXPECT_DOUBLE_EQ(seen[0].timestamp, 2.5);
}

TEST_F(HeadlessApplication, SharedContextObjectsReachTheRoot) {
    // A later canvas context is a child of the root context: its texture is drawable in frames.
    Application app(options(1));
    gl::Context child(app.window().glDisplay(), &app.rootContext());
    GLuint texture = 0;
    {
        gl::ContextScope scope(child);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const std::uint8_t magenta[] = {255, 0, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
        // glFinish completes the upload before the child is released and frames use the texture
        // under the root context.
        glFinish();
    }
    bool sawTexture = false;
    app.setFrameCallback([&](const FrameTick&) {
        sawTexture = glIsTexture(texture) == GL_TRUE;
        return clearTo(0, 0, 0);
    });
    app.start();
    loop.runUntilIdle();
    EXPECT_TRUE(sawTexture);
}

TEST_F(HeadlessApplication, RecordingAlertsOnePressAtATime) {
    Application app(options());
    // Alerts form a stack: the later one shows first and pressing pops it, while history keeps
    // presentation order.
    RecordingAlertPresenter& alerts = *app.recordingAlertPresenter();
    std::vector<std::string> pressed;
    alerts.present(Alert{"", "first", {"Cancel"}, [&](int i) { pressed.push_back("first:" + std::to_string(i)); }});
    alerts.present(Alert{"T", "second", {"No", "Yes"}, [&](int i) { pressed.push_back("second:" + std::to_string(i)); }});
    ASSERT_TRUE(alerts.isShowing());
    EXPECT_EQ(alerts.top().message, "second");
    alerts.press(1);
    EXPECT_EQ(alerts.top().message, "first");
    alerts.press(0);
    EXPECT_FALSE(alerts.isShowing());
    alerts.press(0);  // nothing showing: nothing happens
    EXPECT_EQ(pressed, (std::vector<std::string>{"second:1", "first:0"}));
    EXPECT_EQ(alerts.history(), (std::vector<std::string>{"first", "second"}));
}

// A context of the root's share group draws straight into the window's second colour storage (and
// only flushes) and the window shows it: the frame's sinks and a capture read that picture, with
// its alpha until the window is asked to show its pixels solid; the storage follows a resize.
TEST_F(HeadlessApplication, ABorrowerDrawsIntoAColourStorageTheWindowShows) {
    Application app(options());
    HostWindow& window = app.window();
    // Storage 0 is shown until told otherwise. The window has two storages, so index 2 gives 0.
    EXPECT_EQ(window.shownColorStorage(), 0);
    const GLuint first = window.colorStorage(0);
    const GLuint second = window.colorStorage(1);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(window.colorStorage(2), 0u);
    gl::Context child(window.glDisplay(), &app.rootContext());
    float green = 1;
    app.setFrameCallback([&](const FrameTick&) {
        {
            gl::ContextScope scope(child);
            gl::Framebuffer framebuffer;
            gl::FramebufferBindingScope bound(framebuffer.id());
            // The child's own framebuffer attaches storage 1 directly, so the clear lands in the
            // window's storage with alpha 0.5, which reads back as 128.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, second);
            glClearColor(0, green, 0, 0.5f);
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
        }
        // Switches the window to storage 1, which the sinks and later captures then read.
        window.showColorStorage(1);
        return true;
    });
    std::vector<gl::Image> frames;
    app.addFrameSink([&](const PresentedFrame& frame) { frames.push_back(frame.image); });
    app.start();
    loop.advance(1.0 / 60);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(window.shownColorStorage(), 1);
    EXPECT_TRUE(colorNear(frames[0].pixel(16, 24), {0, 255, 0, 128}));
    {
        gl::ContextScope scope(app.rootContext());
        // Called with the root context current. Afterwards the capture reads the same green with
        // alpha 255.
        EXPECT_TRUE(window.setOpaqueStorage(true));
    }
    EXPECT_TRUE(colorNear(app.captureFrame().pixel(16, 24), {0, 255, 0, 255}));
    app.resizeWindow(40, 20);
    // The resize keeps storage 1's name while its size follows the window, so green 0.5 reads back
    // as 128 at the new corner 39, 19.
    EXPECT_EQ(window.colorStorage(1), second);
    green = 0.5f;
    const gl::Image resized = app.captureFrame();
    ASSERT_EQ(resized.width, 40);
    ASSERT_EQ(resized.height, 20);
    EXPECT_TRUE(colorNear(resized.pixel(39, 19), {0, 128, 0, 255}));
}

// A window too big for the screen's work area keeps its shape at the largest size that fits.
TEST(WindowFit, ATooLargeWindowShrinksKeepingItsShape) {
    struct Case {
        int width, height, areaWidth, areaHeight;
        int fittedWidth, fittedHeight;
    };
    // When either side is too big, fitInside scales both sides by the smaller of the two
    // area-to-size ratios and rounds down. For 540 by 960 in 400 by 600, the ratios are about 0.74
    // and 0.625. Using 0.625 gives 337.5, kept as 337, and 600. A zero area leaves the size
    // unchanged.
    const Case cases[] = {
        {540, 960, 1280, 800, 450, 800},     // too tall: the height decides
        {540, 960, 1280, 1024, 540, 960},    // fits: unchanged
        {960, 540, 800, 1024, 800, 450},     // too wide: the width decides
        {540, 960, 400, 600, 337, 600},      // both too big, height tighter; rounded down to stay inside
        {1000, 1000, 300, 200, 200, 200},    // both too big, height decides
        {540, 960, 0, 0, 540, 960},          // no work area known
    };
    for (const Case& c : cases) {
        const FittedSize fitted = fitInside(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_EQ(fitted.width, c.fittedWidth) << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(fitted.height, c.fittedHeight) << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
    }
}
