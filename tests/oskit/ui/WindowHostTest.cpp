/*
 * Checks WindowHost, which lays the toolkit's windows over an Application's own frames and sits
 * between the application's input and the game's handlers. The HostedWindow fixture starts a
 * headless 160 by 240 point application at scale 2, so frames are 320 by 480 pixels, on a
 * virtual-clock loop. Its frame callback clears the frame to blue as the game's drawing, and a
 * WindowHost is made over the application. Tests read frames back through frame sinks and inject
 * touches, wheel turns and text in pixels. They check what is drawn, which layer gets each event,
 * and how the key window and first responder follow.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "oskit/app/Application.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/WindowHost.h"
#include "tests/support/ColorNear.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

::testing::AssertionResult nearColour(const auto& actual, const std::array<int, 4>& expected, int tolerance = 3) {
    // Compares a pixel with an expected RGBA value, allowing a tolerance of 3 unless one is given.
    return tavix::test::colorNear(actual, expected, tolerance);
}

class HostedWindow : public ::testing::Test {
protected:
    // LIBGL_ALWAYS_SOFTWARE asks Mesa for software rendering; the last argument, 0, keeps any
    // value already set in the environment.
    static void SetUpTestSuite() { ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }

    void SetUp() override {
        ApplicationOptions options;
        options.headless = true;
        options.width = 160;
        options.height = 240;
        options.scale = 2;
        // The application runs on the fixture's virtual loop, so frames happen only when a test
        // advances it.
        options.runLoop = &loop;
        app = std::make_unique<Application>(options);
        app->setFrameCallback([](const FrameTick&) {
            // The game's frame is solid blue, which the pixel checks look for wherever no view is
            // drawn.
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            return true;
        });
        // The host takes the application by reference, which is why TearDown destroys the host
        // before the application.
        host = std::make_unique<WindowHost>(*app);
    }
    void TearDown() override {
        host.reset();
        app.reset();
    }

    VirtualClock clock;
    // The loop is built from the clock declared above it, and both outlive `app` and `host`, which
    // TearDown releases first.
    RunLoop loop{clock};
    std::unique_ptr<Application> app;
    std::unique_ptr<WindowHost> host;
};

}  // namespace

TEST_F(HostedWindow, AnAlertIsDrawnOverTheGameFrameAndReadBack) {
    EXPECT_EQ(host->window().bounds().size, (Size{160, 240}));
    // A frame captured before `start` holds only the game; (160, 240) is its centre pixel.
    const gl::Image plain = app->captureFrame();
    EXPECT_TRUE(nearColour(plain.pixel(160, 240), {0, 0, 255, 255})) << "nothing over the game yet";
    EXPECT_EQ(host->renderCount(), 0u) << "an empty view layer is not drawn";

    auto alert = std::make_shared<AlertController>("提示", "Hello");
    alert->addAction({"OK", AlertActionStyle::Default, {}});
    // Presenting goes through the host window's root view controller, which exists from the start.
    ASSERT_TRUE(host->window().rootViewController()->present(alert, false));
    app->start();
    gl::Image frame;
    app->addFrameSink([&](const PresentedFrame& f) { frame = f.image; });
    // One frame at 60 frames per second.
    loop.advance(1.0 / 60);
    // 320 by 480 pixels: the 160 by 240 point window at scale 2.
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 480);
    // Under the backdrop the blue channel falls from 255 to 153, which is 60 percent of it.
    EXPECT_TRUE(nearColour(frame.pixel(4, 4), {0, 0, 153, 255})) << "the game dimmed by the alert's backdrop";
    const Rect box = alert->buttonForAction(0)->superview()->frameInWindow();
    // Points are doubled to give pixels: this samples 6 pixels inside the box's left edge, at its
    // mid-height.
    EXPECT_TRUE(nearColour(frame.pixel(static_cast<int>(box.minX() * 2) + 6, static_cast<int>(box.midY() * 2)),
                     {247, 247, 247, 255}))
        << "the alert's box";
    EXPECT_EQ(host->renderCount(), 1u);
    // Three more frames with no change add no render.
    loop.advance(3.0 / 60);
    EXPECT_EQ(host->renderCount(), 1u) << "unchanged views are not drawn again";
    // A title change marks the views as changed, so the next frame renders again.
    alert->buttonForAction(0)->setTitle("Fine");
    loop.advance(1.0 / 60);
    EXPECT_EQ(host->renderCount(), 2u);
}

TEST_F(HostedWindow, TouchesThatNoViewTakesFallThroughToTheGame) {
    std::vector<TouchPhase> game;
    // The game's handler records each touch phase it is given.
    app->setTouchHandler([&](const TouchEvent& e) { game.push_back(e.phase); });
    auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, TouchUpInside);
    host->window().rootViewController()->view().addSubview(button);
    auto touch = [&](TouchPhase phase, float x, float y) {
        TouchEvent e;
        e.phase = phase;
        e.touches.push_back(Touch{1, x, y});
        app->injectTouch(e);
    };
    touch(TouchPhase::Began, 40, 40);  // pixels: (20, 20) in points, on the button
    touch(TouchPhase::Ended, 40, 40);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(game.empty());
    // (200, 300) pixels is (100, 150) points, which is on no view, so the game takes this touch
    // from Began onward.
    touch(TouchPhase::Began, 200, 300);
    // Moving onto the button later does not hand the touch over: the game keeps every phase and
    // the button's tap count stays at 1.
    touch(TouchPhase::Moved, 40, 40);
    touch(TouchPhase::Ended, 40, 40);
    EXPECT_EQ(game, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(taps, 1);
}

TEST_F(HostedWindow, ResizingTheApplicationResizesTheWindowAndItsRoot) {
    // Both the host window and its root view follow the new size.
    app->resizeWindow(240, 160);
    EXPECT_EQ(host->window().bounds().size, (Size{240, 160}));
    EXPECT_EQ(host->window().rootViewController()->view().bounds().size, (Size{240, 160}));
    // The host registers itself as the application's overlay and clears that registration when
    // destroyed.
    EXPECT_EQ(app->overlay(), host.get());
    host.reset();
    EXPECT_EQ(app->overlay(), nullptr);
}

TEST_F(HostedWindow, ASecondWindowIsDrawnInFrontAndTakesTheTouchesOverItsViews) {
    // `Screen::main` reports the application's size in points.
    EXPECT_EQ(Screen::main().size(), (Size{160, 240}));
    auto login = std::make_shared<Window>(Screen::main().size(), loop);
    // A clear background lets the game show wherever the login window has no view.
    login->setBackgroundColor(Color::clear());
    auto panel = std::make_shared<Button>(Rect(0, 0, 80, 80));
    panel->setBackgroundColor({1, 0, 0, 1});
    int taps = 0;
    panel->addAction([&](Control&) { ++taps; }, TouchUpInside);
    login->addSubview(panel);
    // Once made key and visible, `login` is drawn and hit-tested in front of the host's window.
    login->makeKeyAndVisible();
    std::vector<TouchPhase> game;
    app->setTouchHandler([&](const TouchEvent& e) { game.push_back(e.phase); });
    app->start();
    gl::Image frame;
    app->addFrameSink([&](const PresentedFrame& f) { frame = f.image; });
    loop.advance(1.0 / 60);
    // (40, 40) pixels is (20, 20) points, inside the 80-point panel.
    EXPECT_TRUE(nearColour(frame.pixel(40, 40), {255, 0, 0, 255})) << "the second window's view";
    // (300, 400) pixels is (150, 200) points, outside the panel.
    EXPECT_TRUE(nearColour(frame.pixel(300, 400), {0, 0, 255, 255})) << "the game where it has none";
    auto touch = [&](TouchPhase phase, float x, float y) {
        TouchEvent e;
        e.phase = phase;
        e.touches.push_back(Touch{7, x, y});
        app->injectTouch(e);
    };
    touch(TouchPhase::Began, 40, 40);
    touch(TouchPhase::Ended, 40, 40);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(game.empty());
    touch(TouchPhase::Began, 300, 400);
    touch(TouchPhase::Ended, 300, 400);
    EXPECT_EQ(game.size(), 2u) << "past both windows to the game";
    // Once hidden, `login` is no longer drawn, so the next frame shows the game in its place.
    login->setHidden(true);
    loop.advance(1.0 / 60);
    EXPECT_TRUE(nearColour(frame.pixel(40, 40), {0, 0, 255, 255})) << "a hidden window is not drawn";
    // Passes unless `login` is still the key window while the host window is not.
    EXPECT_TRUE(host->window().isKeyWindow() || Window::keyWindow() != login.get());
}

TEST_F(HostedWindow, TheWheelScrollsWhatIsUnderThePointerInTheFrontWindow) {
    // The main window: a list; in front, a window with a strip that scrolls sideways and a
    // short list that reaches its end.
    auto list = std::make_shared<ScrollView>(Rect(0, 0, 160, 240));
    // The list can scroll 2000 - 240 = 1760 points down.
    list->setContentSize({160, 2000});
    host->window().addSubview(list);
    auto front = std::make_shared<Window>(Screen::main().size(), loop);
    front->setBackgroundColor(Color::clear());
    auto panel = std::make_shared<ScrollView>(Rect(0, 0, 160, 100));
    // The panel's content is 60 points taller than its 100-point frame, so 60 is its largest
    // offset.
    panel->setContentSize({160, 160});
    auto strip = std::make_shared<ScrollView>(Rect(0, 0, 160, 50));
    // The strip scrolls only sideways, because its content is exactly as tall as its frame.
    strip->setContentSize({1000, 50});
    panel->addSubview(strip);
    front->addSubview(panel);
    front->makeKeyAndVisible();
    app->start();
    // Window pixels at scale 2: (x, y) points are (2x, 2y).
    auto wheel = [&](float x, float y, double dx, double dy) {
        WheelEvent e;
        e.x = x * 2;
        e.y = y * 2;
        e.deltaX = dx;
        e.deltaY = dy;
        app->injectWheel(e);
    };
    // Each case gives a point, a wheel delta and the offsets all three scroll views must have
    // afterwards; the offsets carry over from one case to the next.
    struct Case {
        const char* name;
        Point at;
        double dx, dy;
        Point strip, panel, list;
    };
    // Worked: one wheel unit moves 40 points, so dx 2 gives the strip 80. dy 1 over the strip,
    // which cannot move vertically, gives the panel 40. dy 3 would take the panel to 160 but it
    // stops at 60. At y 200, below the 100-point panel, dy 2 scrolls the list to 80, and dy -1
    // brings it back to 40.
    const Case cases[] = {
        {"sideways over the strip", {80, 20}, 2, 0, {80, 0}, {0, 0}, {0, 0}},
        {"down over the strip: it cannot, its panel does", {80, 20}, 0, 1, {80, 0}, {0, 40}, {0, 0}},
        {"the panel stops at its end", {80, 80}, 0, 3, {80, 0}, {0, 60}, {0, 0}},
        {"below the front window's views the list scrolls", {80, 200}, 0, 2, {80, 0}, {0, 60}, {0, 80}},
        {"and back up", {80, 200}, 0, -1, {80, 0}, {0, 60}, {0, 40}},
    };
    for (const Case& c : cases) {
        wheel(static_cast<float>(c.at.x), static_cast<float>(c.at.y), c.dx, c.dy);
        EXPECT_EQ(strip->contentOffset(), c.strip) << c.name;
        EXPECT_EQ(panel->contentOffset(), c.panel) << c.name;
        EXPECT_EQ(list->contentOffset(), c.list) << c.name;
    }
}

TEST_F(HostedWindow, TypedTextReachesTheFieldBeingEditedInAWindowShownOverTheGame) {
    // Shown as a login window is: visible, never made key.
    auto login = std::make_shared<Window>(Screen::main().size(), loop);
    auto field = std::make_shared<TextField>(Rect(10, 10, 120, 30));
    login->addSubview(field);
    // Made visible without `makeKeyAndVisible`, so the window starts out not key.
    login->setHidden(false);
    app->start();
    loop.advance(1.0 / 60);
    ASSERT_FALSE(login->isKeyWindow());
    auto touch = [&](TouchPhase phase) {
        TouchEvent e;
        e.phase = phase;
        e.touches.push_back(Touch{3, 140, 50});  // pixels at scale 2: the field's middle
        app->injectTouch(e);
    };
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    // Tapping the field makes it first responder and makes its window key, although the window was
    // never made key directly.
    ASSERT_EQ(login->firstResponder(), field.get());
    EXPECT_TRUE(login->isKeyWindow());
    TextInputEvent typed;
    typed.text = "demo01";
    // `takeTextInput` reports true when the text went to a field.
    EXPECT_TRUE(host->takeTextInput(typed));
    EXPECT_EQ(field->text(), "demo01");

    // Hidden and shown again while its field is still being edited: the keys come back to it.
    login->setHidden(true);
    EXPECT_FALSE(login->isKeyWindow());
    // The host window holds the key in the meantime.
    host->window().makeKeyWindow();
    // Shown again while its field is still first responder, `login` takes the key back.
    login->setHidden(false);
    EXPECT_TRUE(login->isKeyWindow());
    typed.text = "!";
    // The typed text is appended to what the field already held.
    host->takeTextInput(typed);
    EXPECT_EQ(field->text(), "demo01!");
}
