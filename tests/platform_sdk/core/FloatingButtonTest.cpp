/*
 * Tests the shared floating button `QZNHelperBtn` over a game window: where it docks, how drags
 * and taps move it or open the user centre, and how its online-time timer reports to the fake
 * platform server. The fixture opens a 375 by 667 window, and most tests take the button from
 * `QZNHelperBtn::shared()`, which puts it on the top window. Touches go through `driver`, and
 * virtual time moves through `driver->advance` or `loop.advance`. `OnlineTimeTest` records the
 * virtual time of each report the server receives, and `runFor` steps the clock while waiting for
 * the reports due. The daily-limit tests look for the `DVGameOverView` cover through `coverOn`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "oskit/ui/Label.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "oskit/ui/ViewRenderer.h"
#include "platform_sdk/core/DVGameOverView.h"
#include "platform_sdk/core/DVSuWebPage.h"
#include "platform_sdk/core/QZNImageTitleBtn.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "tests/platform_sdk/core/FloatingButtonFixture.h"

using namespace oskit::ui;

namespace {

// Where the docked button shows its visible half at the start.
constexpr Point kGrip{360, 75};

// Looks only at the window's direct subviews and returns the first cover it meets, or nullptr; the
// tests read nullptr as "no cover", so a cover nested deeper would not count.
DVGameOverView* coverOn(Window& window) {
    for (const ViewPtr& view : window.subviews()) {
        if (auto* cover = dynamic_cast<DVGameOverView*>(view.get())) {
            return cover;
        }
    }
    return nullptr;
}

}  // namespace

// Frame (345, 30, 60, 90) puts the centre at (345+30, 30+45) = (375, 75), on the right edge of the
// 375-wide window, so half the 60-point width lies off screen; the right image inset of 30 matches
// that hidden half, and kGrip at x 360 falls in the visible half.
TEST_F(FloatingButtonTest, OneButtonDockedHalfHiddenAtTheRightEdgeOfTheTopWindow) {
    QZNHelperBtn& button = QZNHelperBtn::shared();
    EXPECT_EQ(&button, &QZNHelperBtn::shared());
    EXPECT_EQ(button.superview(), window.get());
    EXPECT_EQ(button.frame(), Rect(345, 30, 60, 90));
    EXPECT_EQ(button.alpha(), 0.5);
    EXPECT_EQ(button.status(), 0);
    EXPECT_EQ(button.screenFlag(), 1);
    EXPECT_EQ(button.imageName(), "dv_suIcon_right.png");
    EXPECT_EQ(button.imageEdgeInsets(), (EdgeInsets{0, 0, 0, 30}));

    // Showing after a hide must bring the button back as the last, frontmost subview of the
    // window.
    QZNHelperBtn::hide();
    EXPECT_TRUE(QZNHelperBtn::isHidden());
    QZNHelperBtn::show();
    EXPECT_FALSE(QZNHelperBtn::isHidden());
    EXPECT_EQ(window->subviews().back().get(), &button);
}

// The app's window resized (or turned) while the button shows: it keeps its edge and stays on
// the screen, where a tap still opens the user centre.
TEST_F(FloatingButtonTest, AResizedWindowKeepsTheButtonAtItsEdgeAndOnTheScreen) {
    // The centre at y 600 does not fit the 375-high landscape screen, so the resize pulls it up to
    // 375 - kHeight/2 while x follows the new width; back in portrait that y is kept, not
    // restored.
    QZNHelperBtn& button = QZNHelperBtn::shared();
    button.setCenter({375, 600});
    for (const Size size : {Size{667, 375}, Size{375, 667}}) {
        Screen::main().setSize(size);
        window->setSize(size);
        QZNHelperBtn::screenResized();
        driver->settle();
        EXPECT_EQ(button.center().x, size.width) << size.width;
        EXPECT_LE(button.frame().maxY(), size.height) << size.width;
        // screenFlag follows the shape: 1 when the screen is taller than wide, 0 otherwise.
        EXPECT_EQ(button.screenFlag(), size.height > size.width ? 1 : 0);
        if (size.width > size.height) {
            ASSERT_TRUE(driver->writePng(artifact("sdk-floating-button-turned.png"), 2.0));
        }
    }
    EXPECT_EQ(button.center().y, 375 - QZNHelperBtn::kHeight / 2) << "kept where the short screen put it";
    // A button docked at the left stays there.
    button.setCenter({0, 200});
    Screen::main().setSize({667, 375});
    window->setSize({667, 375});
    QZNHelperBtn::screenResized();
    EXPECT_EQ(button.center(), (Point{0, 200}));
}

TEST_F(FloatingButtonTest, AButtonMadeBeforeAnyWindowJoinsTheTopWindowWhenShown) {
    // With driver and window gone there is no window at all; hide() is the first call, so it
    // creates the shared button with no superview, and the later show() attaches it to the window
    // opened afterwards.
    driver.reset();
    window.reset();
    QZNHelperBtn::hide();  // the login window's first call makes it
    EXPECT_EQ(QZNHelperBtn::shared().superview(), nullptr);
    openWindow({375, 667});
    QZNHelperBtn::show();
    EXPECT_EQ(QZNHelperBtn::shared().superview(), window.get());
}

// Where a drop leaves the button, by screen shape, home indicator and the drop point.
TEST_F(FloatingButtonTest, ADropDocksAtTheNearestEdgeOrStays) {
    // Each case gives a drop point and where the drop must leave the button. For example, a
    // portrait drop at y 40 ends fully visible at y 60 (status 1), while a landscape drop at y 40
    // docks at y 0 (status 0). A landscape left drop with a home indicator stops at x 60, fully
    // shown, instead of half hidden at x 0. Half-hidden side docks get alpha 0.5 and a side image;
    // the others keep the centre image and alpha 0.51.
    struct Case {
        const char* name;
        Size screen;
        bool homeIndicator;
        Point drop;
        Point center;
        int status;
        const char* image;
        double alpha;
    };
    const Case cases[] = {
        {"middle stays fully visible",
         {375, 667},
         false,
         {200, 300},
         {200, 300},
         1,
         "dv_suIcon_center.png",
         0.51},
        {"portrait top shows fully at y 60",
         {375, 667},
         false,
         {200, 40},
         {200, 60},
         1,
         "dv_suIcon_center.png",
         0.51},
        {"landscape top docks at y 0",
         {667, 375},
         false,
         {300, 40},
         {300, 0},
         0,
         "dv_suIcon_center.png",
         0.51},
        {"left docks half hidden", {375, 667}, false, {30, 300}, {0, 300}, 0, "dv_suIcon_left.png", 0.5},
        {"landscape left without indicator",
         {667, 375},
         false,
         {30, 200},
         {0, 200},
         0,
         "dv_suIcon_left.png",
         0.5},
        {"landscape left with indicator",
         {667, 375},
         true,
         {30, 200},
         {60, 200},
         1,
         "dv_suIcon_center.png",
         0.51},
        {"portrait left with indicator", {375, 667}, true, {30, 300}, {0, 300}, 0, "dv_suIcon_left.png", 0.5},
        {"right docks half hidden", {375, 667}, false, {350, 300}, {375, 300}, 0, "dv_suIcon_right.png", 0.5},
        {"bottom docks keeping the drag look",
         {375, 667},
         false,
         {200, 640},
         {200, 667},
         0,
         "dv_suIcon_center.png",
         0.51},
        {"bottom-right corner goes bottom",
         {375, 667},
         false,
         {360, 660},
         {360, 667},
         0,
         "dv_suIcon_center.png",
         0.51},
        {"top-right corner goes top",
         {375, 667},
         false,
         {360, 10},
         {360, 60},
         1,
         "dv_suIcon_center.png",
         0.51},
        {"top-left corner goes top", {375, 667}, false, {40, 20}, {40, 60}, 1, "dv_suIcon_center.png", 0.51},
    };
    // Each case resets the shared button and reopens the window so no position carries over; the
    // grip at width - 15, y 75 is the visible half of the starting dock for any width, and one
    // second of advance lets the dock animation finish so the model and presentation centres
    // agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZNHelperBtn::resetShared();
        openWindow(c.screen, c.homeIndicator);
        QZNHelperBtn& button = QZNHelperBtn::shared();
        const Point grip{c.screen.width - 15, 75};
        ASSERT_TRUE(driver->drag(grip, c.drop, 6));
        driver->advance(1);
        EXPECT_EQ(button.center(), c.center);
        EXPECT_EQ(button.presentationCenter(), c.center);
        EXPECT_EQ(button.status(), c.status);
        EXPECT_EQ(button.imageName(), c.image);
        EXPECT_EQ(button.alpha(), c.alpha);
        // After the drop no drag state or touch count may be left behind, or the next touch would
        // be read as part of this one.
        EXPECT_FALSE(button.isMoving());
        EXPECT_EQ(button.touchCount(), 0);
    }
}

// From (375, 75) to (375, 675) is 600 points, so at 600 points per second the move takes one
// second: eased, it is near y 375 at 0.5 s and exactly at the target after 1.01 s in all.
TEST_F(FloatingButtonTest, DragMovesAtSixHundredPointsPerSecond) {
    QZNHelperBtn& button = QZNHelperBtn::shared();
    button.starMoveToCenter({375, 675});  // 600 points down
    driver->advance(0.5);
    EXPECT_NEAR(button.presentationCenter().y, 375, 60);  // half way, eased
    driver->advance(0.51);
    EXPECT_EQ(button.presentationCenter(), (Point{375, 675}));
}

// The drag from (360, 75) to (370, 95) moves about 22 points (10 across, 20 down), under 30, so it
// counts as a tap: the button hides, the user centre is presented full screen over the root (a
// chain of 2), and the button returns to its dock at (375, 75).
TEST_F(FloatingButtonTest, ATouchThatMovesLessThanThirtyPointsIsATapThatOpensTheUserCentre) {
    std::function<void()> logout;
    std::vector<std::pair<std::string, std::string>> failures;
    // The maker keeps the logout block it is given so the test can call it after the tap, long
    // after the login window would be gone.
    QZNHelperBtn::setUserCentreMaker([&](std::function<void()> logoutBlock) {
        logout = std::move(logoutBlock);
        return std::make_shared<ViewController>();
    });
    QZNHelperBtn& button = QZNHelperBtn::shared();
    button.setFailedBlock(
        [&](const std::string& message, const std::string& code) { failures.emplace_back(message, code); });
    server.reply(DVPath::kOnlineTime, oskit::Value::dictionary({{"z", 1}}));
    button.startTimer();

    ASSERT_TRUE(driver->drag(kGrip, {370, 95}, 4));  // 20 points from the centre
    driver->advance(1);
    EXPECT_TRUE(QZNHelperBtn::isHidden());
    ASSERT_EQ(driver->presentedChain().size(), 2u);
    EXPECT_EQ(driver->presentedChain()[1]->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
    EXPECT_EQ(button.center(), (Point{375, 75}));

    // The login window is long gone; its failure callback still hears the logout.
    ASSERT_TRUE(logout);
    // Calling the kept logout block reports a failure with code "-9" to the block set by
    // setFailedBlock, clears the timer, sets loginStyle to 2 and posts a logout to the server; 600
    // more virtual seconds then bring no online-time report.
    logout();
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    EXPECT_FALSE(button.hasTimer());
    // Logged out for good: the next login window waits for the player, and the server hears it.
    EXPECT_EQ(ShareVale::sharedInstance()->loginStyle(), 2u);
    EXPECT_TRUE(pumpUntil([&] { return server.count(DVPath::kLogout) == 1; }, 10));
    loop.advance(600);
    settle();
    EXPECT_EQ(server.count(DVPath::kOnlineTime), 0u);
}

// With no user-centre maker set, a tap presents nothing (the chain holds only the root) and the
// button stays shown.
TEST_F(FloatingButtonTest, ATapWithNothingToOpenLeavesTheButtonShown) {
    QZNHelperBtn::shared();
    ASSERT_TRUE(driver->tap(kGrip));
    EXPECT_FALSE(QZNHelperBtn::isHidden());
    EXPECT_EQ(driver->presentedChain().size(), 1u);

    // Nor when the game's screen already presents something.
    QZNHelperBtn::setUserCentreMaker(
        [](std::function<void()>) { return std::make_shared<ViewController>(); });
    // Once the root already presents a controller, doShowHelperVC does not hide the button even
    // with a maker set.
    window->rootViewController()->present(std::make_shared<ViewController>(), false);
    driver->settle();
    QZNHelperBtn::shared().doShowHelperVC();
    EXPECT_FALSE(QZNHelperBtn::isHidden());
}

// The online-time reports: when they reach the server, in virtual seconds from the first start.
class OnlineTimeTest : public FloatingButtonTest {
protected:
    // The server's handler and the test both touch m_times and m_reply, so every access takes
    // m_mutex; each report is stamped with the virtual clock at arrival and answered with the
    // current m_reply.
    void SetUp() override {
        FloatingButtonTest::SetUp();
        server.replyWith(DVPath::kOnlineTime, [this](const tavix::test::FakePlatformServer::Received&) {
            std::lock_guard lock(m_mutex);
            m_times.push_back(clock.now());
            tavix::test::FakePlatformServer::Reply reply;
            reply.value = m_reply;
            return reply;
        });
    }
    void replyWith(oskit::Value value) {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(value);
    }
    // Returns a copy under the lock so callers can read it without holding m_mutex.
    std::vector<double> times() {
        std::lock_guard lock(m_mutex);
        return m_times;
    }
    // Moves the clock on by `seconds` in steps of 30, after each waiting for the reports `schedule`
    // holds up to then (and a moment for any further one).
    void runFor(double seconds, const std::vector<double>& schedule) {
        // For runFor(480, {120, 240, 360, 480}) from 0 the clock moves in 16 steps of 30; after
        // the step that reaches 120, one report is due and the loop waits for it. Report times
        // that are multiples of 30 are reached exactly, and pumpUntil's result is ignored, so a
        // missing report shows up only in the later expectations.
        const double end = clock.now() + seconds;
        while (clock.now() < end) {
            loop.advance(30);
            std::size_t due = 0;
            for (double at : schedule) {
                due += at <= clock.now() ? 1 : 0;
            }
            pumpUntil([&] { return times().size() >= due; }, 10);
            settle();
        }
    }

    std::mutex m_mutex;
    std::vector<double> m_times;
    oskit::Value m_reply = oskit::Value::dictionary({{"z", 1}, {"b", "ok"}});
};

// Reports land at 120, 240, 360 and 480; the last carries exactly the keys n and g, in that order,
// filled from the fixture's session.
TEST_F(OnlineTimeTest, TheFirstReportGoesOutAfterTwoMinutesThenEveryTwoMinutes) {
    QZNHelperBtn::shared().startTimer();
    EXPECT_TRUE(logged("开启定时器"));
    runFor(480, {120, 240, 360, 480});
    EXPECT_EQ(times(), (std::vector<double>{120, 240, 360, 480}));
    const oskit::Value sent = server.received(DVPath::kOnlineTime).back().parameters;
    EXPECT_EQ(keysOf(sent), (std::vector<std::string>{"n", "g"}));
    EXPECT_EQ(sent["n"], oskit::Value("alice"));
    EXPECT_EQ(sent["g"], oskit::Value("g7"));
}

// Restarting at 60 moves the first report to 60 + 120 = 180 and then every 120; an extra timer
// left running would also have reported at 120 or added duplicates.
TEST_F(OnlineTimeTest, ASecondStartReplacesTheTimerInsteadOfAddingOne) {
    QZNHelperBtn& button = QZNHelperBtn::shared();
    button.startTimer();
    runFor(60, {});
    button.startTimer();  // a second login's success chain
    button.startTimer();  // and a third
    runFor(600, {180, 300, 420, 540, 660});
    EXPECT_EQ(times(), (std::vector<double>{180, 300, 420, 540, 660}));
}

// A reply with z 0 is not the limit: the reports go on, no cover appears, and the timer keeps
// running.
TEST_F(OnlineTimeTest, RepliesOtherThanTheLimitKeepTheReportsGoing) {
    replyWith(oskit::Value::dictionary({{"z", 0}, {"b", "失败"}}));
    QZNHelperBtn::shared().startTimer();
    runFor(240, {120, 240});
    EXPECT_EQ(times().size(), 2u);
    EXPECT_EQ(coverOn(*window), nullptr);
    EXPECT_TRUE(QZNHelperBtn::shared().isTimerRunning());
}

// The z -2 reply is the one these tests treat as the daily limit.
TEST_F(OnlineTimeTest, TheDailyLimitStopsTheReportsAndCoversTheGameForGood) {
    replyWith(oskit::Value::dictionary({{"z", -2}, {"b", "今日游戏时间已用完"}}));
    bool opened = false;
    QZNHelperBtn::setUserCentreMaker([&](std::function<void()>) {
        opened = true;
        return std::make_shared<ViewController>();
    });
    QZNHelperBtn& button = QZNHelperBtn::shared();
    // The pixel is sampled before any cover so the covered pixel can be compared: each channel
    // must come out at about 0.8 of the original, give or take 2.
    const auto game = oskit::ui::ViewRenderer::renderToImage(*window, 1.0).pixel(5, 5);
    button.startTimer();
    runFor(120, {120});
    ASSERT_TRUE(pumpUntil([&] { return coverOn(*window) != nullptr; }));
    settle();
    DVGameOverView* cover = coverOn(*window);
    // The game shows through, dimmed by a fifth of black.
    ASSERT_GT(game[1], 50) << "a game screen to dim";
    const auto dimmed = oskit::ui::ViewRenderer::renderToImage(*window, 1.0).pixel(5, 5);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(dimmed[channel], game[channel] * 0.8, 2) << channel;
    }
    EXPECT_EQ(cover->frame(), Rect(0, 0, 375, 667));
    EXPECT_EQ(window->subviews().back().get(), cover);
    EXPECT_NE(driver->findText(DVGameOverView::kTitle), nullptr);
    EXPECT_NE(driver->findText(DVGameOverView::kMessage), nullptr);
    EXPECT_EQ(driver->findText("今日游戏时间已用完"), nullptr);  // the server's text is not shown
    // The timer is cancelled yet still held, so a later stopTimer has something to clear.
    EXPECT_TRUE(button.hasTimer());
    EXPECT_FALSE(button.isTimerRunning());

    // Nothing gets through the cover, the button included.
    EXPECT_TRUE(driver->tap(kGrip));
    EXPECT_FALSE(opened);

    // 600 more seconds after the limit bring no second report.
    runFor(600, {120});
    EXPECT_EQ(times().size(), 1u);
    // The logout that follows still finds the cancelled timer and clears it.
    QZNHelperBtn::hide();
    button.stopTimer();
    EXPECT_FALSE(button.hasTimer());
    driver->advance(3600);
    EXPECT_EQ(coverOn(*window), cover);

    // build/test-artifacts/sdk-anti-addiction-cover.png: the game dimmed, the box with its button.
    const std::string path = artifact("sdk-anti-addiction-cover.png");
    ASSERT_TRUE(driver->writePng(path));

    // Its one way out ends the application; the cover stays to the end.
    int quits = 0;
    // The injected quit action replaces ending the process; it is reset afterwards because the
    // lambda refers to the local quits counter.
    DVGameOverView::setQuit([&] { ++quits; });
    EXPECT_EQ(cover->quitBtn().title(oskit::ui::Normal), DVGameOverView::kQuitTitle);
    EXPECT_TRUE(driver->tap(cover->quitBtn()));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(coverOn(*window), cover);
    DVGameOverView::setQuit(nullptr);
}

// The second login's report also gets the limit at 240, yet the window must hold only one cover.
TEST_F(OnlineTimeTest, ALimitRepliedTwiceCoversOnce) {
    replyWith(oskit::Value::dictionary({{"z", -2}}));
    QZNHelperBtn& button = QZNHelperBtn::shared();
    button.startTimer();
    runFor(120, {120});
    button.startTimer();  // logged in again after the limit
    runFor(120, {120, 240});
    int covers = 0;
    for (const ViewPtr& view : window->subviews()) {
        covers += dynamic_cast<DVGameOverView*>(view.get()) ? 1 : 0;
    }
    EXPECT_EQ(covers, 1);
}

// A limit answered only after its session ended (a logout, or a logout and another login) is not
// the player's of now: nothing covers the game and the new session's reports go on.
TEST_F(OnlineTimeTest, ALimitAnsweredAfterTheSessionEndedCoversNothing) {
    // Log lines add up across both rounds, so each round compares the count of the "ignored" line
    // against its own starting count.
    const std::string ignored = "The online-time limit of an ended session is ignored";
    const auto ignoredCount = [&] {
        const std::vector<std::string> lines = logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(ignored) != std::string::npos; });
    };
    QZNHelperBtn& button = QZNHelperBtn::shared();
    for (const bool loginAgain : {false, true}) {
        SCOPED_TRACE(loginAgain ? "logout, then another login" : "logout");
        // The report's answer is held until the session has ended.
        std::mutex gateMutex;
        std::condition_variable gate;
        bool asked = false;
        bool released = false;
        server.replyWith(DVPath::kOnlineTime, [&](const tavix::test::FakePlatformServer::Received&) {
            std::unique_lock lock(gateMutex);
            asked = true;
            gate.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
            tavix::test::FakePlatformServer::Reply reply;
            reply.value = oskit::Value::dictionary({{"z", -2}, {"b", "今日游戏时间已用完"}});
            return reply;
        });
        const auto before = ignoredCount();
        button.startTimer();
        loop.advance(120);
        // The session may end only after the report has reached the server, or the test would not
        // cover an answer to an ended session.
        ASSERT_TRUE(pumpUntil([&] {
            std::lock_guard lock(gateMutex);
            return asked;
        }));
        // stopTimer ends the session; when logging in again, a new timer starts a new session, and
        // the old answer must still be ignored by it.
        button.stopTimer();
        if (loginAgain) {
            button.startTimer();
        }
        {
            // released is set under the same mutex the handler's wait uses, so the wait's
            // predicate cannot miss it when notified.
            std::lock_guard lock(gateMutex);
            released = true;
        }
        gate.notify_all();
        EXPECT_TRUE(pumpUntil([&] { return ignoredCount() > before; }));
        settle();
        EXPECT_EQ(coverOn(*window), nullptr);
        // Only the new session's timer may be running; the final stopTimer leaves the next round a
        // clean start.
        EXPECT_EQ(button.isTimerRunning(), loginAgain);
        button.stopTimer();
    }
}

// A label scene gives the screenshots a game screen behind the button; the drop at (200, 420)
// leaves it fully visible with status 1.
TEST_F(FloatingButtonTest, ButtonOverTheGameScreenLooksRight) {
    auto scene = std::make_shared<Label>(Rect(0, 250, 375, 60));
    scene->setText("游戏画面");
    scene->setFont(Font::boldSystem(28));
    scene->setTextColor(Color::white());
    scene->setTextAlignment(TextAlignment::Center);
    window->rootViewController()->view().addSubview(scene);
    window->rootViewController()->view().setBackgroundColor(Color::hex(0x2E7D5B));

    QZNHelperBtn& button = QZNHelperBtn::shared();
    driver->settle();
    ASSERT_TRUE(driver->writePng(artifact("sdk-floating-button.png")));
    ASSERT_TRUE(driver->drag(kGrip, {200, 420}, 6));
    driver->advance(1);
    EXPECT_EQ(button.status(), 1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-floating-button-dropped.png")));
}

// With the title's size, the image is lifted by the title height plus 5 and pulled left by the
// title width, while the title drops by 6, so the image's bottom lies above the title's top.
TEST(ImageTitleButton, PutsTheImageAboveTheTitle) {
    QZNImageTitleBtn button(Rect(0, 0, 80, 80));
    button.setImage(UIImageDVColor::imageWithColor(Color::black()));
    button.setTitle("礼包");
    button.awakeFromNib();
    const Size title = button.titleSize();
    EXPECT_EQ(button.titleEdgeInsets(), (EdgeInsets{0, -1, -(1 + 5), 0}));
    EXPECT_EQ(button.imageEdgeInsets(), (EdgeInsets{-(title.height + 5), 0, 0, -title.width}));
    EXPECT_LT(button.imageRect().maxY(), button.titleRect().minY());
}

// Without the user centre having registered the page, instantiate gives nullptr and logs that the
// page is not registered.
TEST_F(FloatingButtonTest, TheWebPageCannotOpenBeforeTheUserCentreRegistersIt) {
    EXPECT_EQ(DVSuWebPage::instantiate({"用户协议", "https://example.com/", true, false}), nullptr);
    EXPECT_TRUE(logged("DVSuWebVC is not registered"));
}
