// The front's window and controller, the host's child views and the script console's button and
// view, driven headless through the view toolkit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "oskit/app/Png.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/PassThroughView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/host/TavixGameViewController.h"
#include "runtime/host/TavixJSConsoleView.h"
#include "runtime/host/TavixRTRootView.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/TestArtifacts.h"

namespace tavix {
namespace {

using hosttest::HostFixture;

// Wraps the player's root view in a new game controller, as a host would.
std::shared_ptr<TavixGameViewController> gameController(HostFixture& host) {
    return std::make_shared<TavixGameViewController>(host.player()->rootView()->view());
}

// With no window in the host, initWithViewController makes one, keeps it, sets the controller as
// its root and makes it key.
TEST(FrontWindow, WithoutAWindowTheFrontMakesOneForTheController) {
    HostFixture host;
    auto controller = gameController(host);
    EXPECT_TRUE(host.front->initWithViewController(controller));
    ASSERT_NE(host.front->window(), nullptr);
    EXPECT_EQ(host.front->window()->rootViewController(), controller.get());
    EXPECT_TRUE(host.front->window()->isKeyWindow());
    EXPECT_EQ(host.front->getRootViewController(), controller.get());
    EXPECT_EQ(host.player()->getViewController(), controller.get()) << "the root view is in that window";
}

// Run twice: once with the controller already the window's root, once with the window keeping its
// own placeholder root.
TEST(FrontWindow, AnExistingWindowIsUsedAndNotKept) {
    for (bool hostSetsRoot : {true, false}) {
        SCOPED_TRACE(hostSetsRoot ? "the host made it the root" : "the window has a root of its own");
        HostFixture host;
        oskit::ui::WindowHost layer(*host.app);
        oskit::ui::ViewController* placeholder = layer.window().rootViewController();
        auto controller = gameController(host);
        if (hostSetsRoot) {
            layer.window().setRootViewController(controller);
        }
        EXPECT_TRUE(host.front->initWithViewController(controller));
        // The front keeps no window of its own when one exists, but still makes that window key.
        EXPECT_EQ(host.front->window(), nullptr);
        EXPECT_TRUE(layer.window().isKeyWindow());
        // The front does not replace an existing root: the placeholder remains unless the host set
        // the controller itself.
        EXPECT_EQ(layer.window().rootViewController(), hostSetsRoot ? controller.get() : placeholder);
    }
}

TEST(FrontWindow, ChildViewsCoverTheContainerAndFollowItsSize) {
    HostFixture host;
    oskit::ui::WindowHost layer(*host.app);
    auto child = std::make_shared<oskit::ui::PassThroughView>();
    // A view under this key is added to the root's container. A later non-view value under the
    // same key removes the stored option, but the view already added stays.
    host.front->setOption("view.childView", child);
    host.front->setOption("view.childView", std::string("not a view"));
    EXPECT_EQ(host.front->options().count("view.childView"), 0u);
    TavixRTRootView* root = host.player()->rootView();
    ASSERT_EQ(root->childViews().size(), 1u);
    EXPECT_EQ(child->superview(), root->containerView().get());
    // The child takes the container's size: 32 x 48 here, then 40 x 30 after the window is
    // resized.
    EXPECT_EQ(child->frame().size.width, 32);
    EXPECT_EQ(child->frame().size.height, 48);
    host.app->resizeWindow(40, 30);
    EXPECT_EQ(child->frame().size.width, 40);
    EXPECT_EQ(child->frame().size.height, 30);
}

// A game that logs once it runs; a 320 x 480 window with the toolkit's view layer over it.
class ConsoleHost {
public:
    explicit ConsoleHost(bool consoleOption)
        : host(R"(
var gl = tavix_native.createWebGLContext();
tavix_native.onTick = function () {
    gl.clearColor(0, 0.5, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
console.log("hello", 42, { level: 1 });
console.error("broken");
)",
               320, 480),
          layer(*host.app),
          driver(layer.window()) {
        // The console view is handed in by option so the test can read the lines it collected.
        console = std::make_shared<TavixJSConsoleView>();
        // Both options are set before initWithViewController and startGame.
        // NoButtonWithoutTheConsoleOption shows that without jsConsole the view gets no lines.
        if (consoleOption) {
            host.front->setOption("jsConsole", "YES");
        }
        host.front->setOption("jsConsole.view", console);
        auto controller = gameController(host);
        layer.window().setRootViewController(controller);
        host.front->initWithViewController(controller);
        // Keeps the last presented frame for the picture check.
        host.app->addFrameSink([this](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.startGame();
        host.ticks(3);
    }

    HostFixture host;
    oskit::ui::WindowHost layer;
    oskit::ui::TestDriver driver;
    std::shared_ptr<TavixJSConsoleView> console;
    oskit::gl::Image last;
};

TEST(JSConsole, ButtonOverTheGameShowsTheConsoleWithTheScriptsLines) {
    ConsoleHost game(true);
    TavixRTRootView* root = game.host.player()->rootView();
    oskit::ui::View* button = game.driver.findText("JSConsole");
    ASSERT_NE(button, nullptr) << "the button is over the game";
    EXPECT_EQ(button, root->jsConsoleButton());
    // Its title's size and the margins; in the bottom-right corner.
    const oskit::ui::Rect frame = button->frame();
    // The right edge is 25 points from the window's right side, and the bottom is 15 points from
    // the bottom.
    EXPECT_EQ(frame.origin.x + frame.size.width, 320 - 25);
    EXPECT_EQ(frame.origin.y + frame.size.height, 480 - 15);
    EXPECT_GT(frame.size.width, 60);
    EXPECT_LT(frame.size.width, 100 + 60);

    EXPECT_TRUE(game.console->isHidden());
    ASSERT_EQ(game.console->lines().size(), 2u);
    // Each line is prefixed by its level. Arguments are joined with spaces, and objects are
    // written as JSON.
    EXPECT_EQ(game.console->lines()[0], "log: hello 42 {\"level\":1}");
    EXPECT_EQ(game.console->lines()[1], "error: broken");

    EXPECT_TRUE(game.driver.tap(*button));
    EXPECT_FALSE(game.console->isHidden());
    // One more tick presents a frame with the console showing.
    game.host.ticks(1);
    ASSERT_FALSE(game.last.empty());
    EXPECT_TRUE(oskit::writePng(testsupport::artifactPath("js-console.png"), game.last));
    const auto veil = game.last.pixel(160, 100);
    // The game's green channel is 0.5 x 255 ≈ 128. Under the veil it drops below 64.
    EXPECT_LT(veil[1], 64) << "the console's veil darkens the green game";

    EXPECT_TRUE(game.driver.tap(*button));
    EXPECT_TRUE(game.console->isHidden());
}

TEST(JSConsole, ButtonIsDraggedAndTheGameKeepsItsTouchesElsewhere) {
    ConsoleHost game(true);
    oskit::ui::Button* button = game.host.player()->rootView()->jsConsoleButton();
    ASSERT_NE(button, nullptr);
    const oskit::ui::Point center = button->center();
    // A five-step drag moves the button's centre by (-100, -200) and does not count as a tap.
    game.driver.drag(center, {center.x - 100, center.y - 200}, 5);
    EXPECT_NEAR(button->center().x, center.x - 100, 0.01);
    EXPECT_NEAR(button->center().y, center.y - 200, 0.01);
    EXPECT_TRUE(game.console->isHidden()) << "a drag is no tap";
    // tap returns false when no toolkit view handles the touch, so the touch is left for the game.
    EXPECT_FALSE(game.driver.tap({10, 10})) << "touches away from the button reach the game";
}

TEST(JSConsole, NoButtonWithoutTheConsoleOption) {
    ConsoleHost game(false);
    // Without the jsConsole option there is no button, and the console view collects no lines.
    EXPECT_EQ(game.driver.findText("JSConsole"), nullptr);
    EXPECT_EQ(game.host.player()->rootView()->jsConsoleButton(), nullptr);
    EXPECT_TRUE(game.console->lines().empty()) << "the console view is off";
}

}  // namespace
}  // namespace tavix
