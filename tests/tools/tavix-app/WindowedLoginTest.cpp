// The app in a real window on a private X server, driven as a person would: clicks and typed
// text reach it through the X server and SDL, as from a mouse and a keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oskit/app/Png.h"
#include "platform_sdk/views/DVAccountPage.h"
#include "platform_sdk/views/DVLoginVC.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestArtifacts.h"
#include "tests/tools/tavix-app/AppProcess.h"
#include "tests/tools/tavix-app/XSession.h"
#include "tools/tavix-demo-servers/DemoServers.h"

namespace {

using testsupport::XSession;

// The login card in the middle of the window (points are pixels at scale 1): a row of page
// buttons over the pages, whose rows the tests click.
constexpr int kCardWidth = static_cast<int>(DVLoginVC::kCardWidth);
constexpr int kTabHeight = static_cast<int>(DVLoginVC::kTabHeight);
constexpr int kCardHeight = kTabHeight + static_cast<int>(DVAccountPage::kHeight);
constexpr int kFieldMiddle = 20;  // fields are 40 high
constexpr int kFirstField = static_cast<int>(DVAccountPage::kFirstRowY) + kFieldMiddle;
constexpr int kSecondField = static_cast<int>(DVAccountPage::kSecondRowY) + kFieldMiddle;
constexpr int kMainButton = static_cast<int>(DVAccountPage::kMainButtonY) + 21;
// The agreement box, 14 points square, 25 in from the left.
constexpr int kAgreementX = 32;
constexpr int kAgreementY = static_cast<int>(DVAccountPage::kProtocolRowY) + 9;
// The chooser's first sub-account: its rows (55 high) start under a 70-point header.
constexpr int kFirstSubAccount = 70 + 27;

bool waitUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool isWhite(const oskit::gl::Image& image, int x, int y) {
    const auto p = image.pixel(x, y);
    return p[0] > 245 && p[1] > 245 && p[2] > 245;
}

// Pixels of the rectangle black in `image` and not in `before`: a toast's black box, where the
// typed text stays as it was. The box counts until it has faded by a seventh; the progress HUD's box,
// never more than 80% black, does not.
int newBlackPixels(const oskit::gl::Image& image, const oskit::gl::Image& before, int x0, int y0, int width,
                   int height) {
    const auto black = [](const std::array<std::uint8_t, 4>& p) { return p[0] < 36 && p[1] < 36 && p[2] < 36; };
    int count = 0;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            count += black(image.pixel(x, y)) && !black(before.pixel(x, y));
        }
    }
    return count;
}

// The middle row of the tallest run of the accent purple (#6137E7) down column `x` (a wide button
// of that colour), or -1.
int purpleButtonRow(const oskit::gl::Image& image, int x) {
    int best = 0;
    int bestMiddle = -1;
    int run = 0;
    for (int y = 0; y <= image.height; ++y) {
        const bool purple = y < image.height && [&] {
            const auto p = image.pixel(x, y);
            return std::abs(p[0] - 0x61) < 12 && std::abs(p[1] - 0x37) < 12 && std::abs(p[2] - 0xE7) < 12;
        }();
        if (purple) {
            ++run;
            continue;
        }
        if (run > best && run >= 20) {
            best = run;
            bestMiddle = y - run / 2;
        }
        run = 0;
    }
    return bestMiddle;
}

// The demo servers, a private X server and the app in a window on it, with its state in a fresh
// folder; the steps' screenshots are kept as test artifacts.
class WindowedApp : public ::testing::Test {
protected:
    void launch(int screenWidth, int screenHeight, const std::vector<std::string>& extra) {
        std::string error;
        ASSERT_TRUE(m_servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
        ASSERT_TRUE(m_x.start(screenWidth, screenHeight, error)) << error;
        ASSERT_NO_FATAL_FAILURE(startApp(extra));
    }

    // The app on the demo servers, in a window on the private X server, its state in the scratch
    // folder (kept from one start to the next).
    void startApp(const std::vector<std::string>& extra) {
        std::vector<std::string> arguments;
        std::istringstream split(m_servers.appArguments());
        for (std::string word; split >> word;) {
            arguments.push_back(word);
        }
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        m_app.reset();
        m_app.emplace(arguments, apptest::AppProcess::Window::OnTheDisplay,
                      std::vector<std::pair<std::string, std::string>>{
                          {"DISPLAY", m_x.displayName()},
                          {"WAYLAND_DISPLAY", ""},
                          {"DBUS_SESSION_BUS_ADDRESS", oskit::apptest::kNoBus}},
                      m_scratch / "data");
        ASSERT_TRUE(m_app->started()) << log();
        ASSERT_TRUE(waitUntil([&] { return m_x.findWindow("Tavix", m_window); }, 60)) << log();
        m_cardX = m_window.x + (m_window.width - kCardWidth) / 2;
        m_cardY = m_window.y + (m_window.height - kCardHeight) / 2;
    }

    // Clicks the sample game's host button of that label: the row along the bottom shares the
    // window's width between the buttons its page lists, 10 points apart.
    void clickHostButton(const std::string& label) {
        std::ifstream file(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game/host.js");
        const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<std::string> labels;
        for (std::size_t at = page.find("label: \""); at != std::string::npos; at = page.find("label: \"", at + 1)) {
            const std::size_t start = at + 8;
            labels.push_back(page.substr(start, page.find('"', start) - start));
        }
        const auto found = std::find(labels.begin(), labels.end(), label);
        ASSERT_NE(found, labels.end()) << label;
        const double scale = m_window.width / 540.0;
        const double gap = 10 * scale;
        const double count = static_cast<double>(labels.size());
        const double width = (m_window.width - gap * (count + 1)) / count;
        const double index = static_cast<double>(found - labels.begin());
        m_x.click(m_window.x + static_cast<int>(gap + index * (width + gap) + width / 2),
                  m_window.y + m_window.height - 40);
    }

    std::string log() const { return m_app ? m_app->output() : std::string(); }
    bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }

    oskit::gl::Image shot() { return m_x.screenshot(m_window); }
    // Keeps the window's picture as "windowed-NAME.png" among the test artifacts.
    oskit::gl::Image keep(const std::string& name) { return keep(name, shot()); }
    oskit::gl::Image keep(const std::string& name, oskit::gl::Image image) {
        std::string error;
        EXPECT_TRUE(oskit::writePng(testsupport::artifactPath("windowed-" + name + ".png"), image, &error)) << error;
        return image;
    }

    // A point of the card, in its own coordinates.
    void clickCard(int x, int y) { m_x.click(m_cardX + x, m_cardY + y); }
    // A point of the account page that shows, in the page's coordinates.
    void clickPage(int x, int y) { clickCard(x, kTabHeight + y); }

    void waitForCard() {
        const int x = m_cardX - m_window.x;
        const int y = m_cardY - m_window.y;
        ASSERT_TRUE(waitUntil([&] { return isWhite(shot(), x + kCardWidth / 2, y + kCardHeight / 2); }, 90))
            << log();
        // The card springs in for half a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // Types the account on the account page ("账号登录") and ticks the agreement.
    void enterAccount(const std::string& name, const std::string& password) {
        clickCard(kCardWidth / 2, kTabHeight / 2);
        clickPage(kCardWidth / 2, kFirstField);
        m_x.type(name);
        clickPage(kCardWidth / 2, kSecondField);
        m_x.type(password);
        clickPage(kAgreementX, kAgreementY);
    }
    void pressLogin() { clickPage(kCardWidth / 2, kMainButton); }
    // The middle of the game's button `index` along the bottom ("Log in", "Pay 6.00", "Report role",
    // "Gift packs"), 10 points apart, in the window.
    // Closes the window as its close button does: the app ends with status 0.
    void closeAndExpectZero() {
        m_x.closeWindow(m_window.id);
        m_app->waitFor([&] { return !m_app->alive(); }, 30);
        EXPECT_EQ(m_app->exitCode(), 0) << log();
    }

    testsupport::ScratchDirectory m_scratch{"tavix-windowed"};
    tavix::demo::DemoServers m_servers;
    XSession m_x;
    std::optional<apptest::AppProcess> m_app;
    XSession::WindowPlace m_window;
    int m_cardX = 0;
    int m_cardY = 0;
};

TEST_F(WindowedApp, LogsInAsDemo01ByTypingAndChoosesTheMainSubAccount) {
    ASSERT_NO_FATAL_FAILURE(launch(1280, 1024, {"--size", "540x960"}));
    ASSERT_EQ(m_window.width, 540);
    ASSERT_EQ(m_window.height, 960);
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    keep("1-login-window");
    enterAccount("demo01", "demo123");
    keep("2-account-typed");
    pressLogin();
    // The sub-accounts come after the login's reply, later on a loaded machine: a fixed wait
    // clicked before the list was there.
    ASSERT_TRUE(waitUntil([&] { return logHas("loginxiao/xiaohao"); }, 60)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    keep("3-sub-accounts");
    clickCard(kCardWidth / 2, kFirstSubAccount);
    ASSERT_TRUE(waitUntil([&] { return logHas("Logged in: goToLogin"); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    keep("4-logged-in");

    // The game's "Pay 6.00" opens the payment centre with the platform coins chosen; its purple
    // pay button pays.
    clickHostButton("Pay 6.00");
    ASSERT_TRUE(waitUntil([&] { return purpleButtonRow(shot(), m_window.width / 2) > 0; }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    keep("5-payment-centre");
    m_x.click(m_window.x + m_window.width / 2, m_window.y + purpleButtonRow(shot(), m_window.width / 2));
    ASSERT_TRUE(waitUntil([&] { return logHas("creatOrderCallBack {\"code\":0"); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    keep("6-paid");
    EXPECT_EQ(m_servers.demoPlatform().coinsOf("demo01"), 1000 - 60);

    // "Gift packs" opens the gift-pack shop on its first tab; its close image (bottom left) closes it.
    clickHostButton("Gift packs");
    ASSERT_TRUE(waitUntil([&] { return logHas("gift shop reply /v1/game/timeactinfo? 1"); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    keep("6b-gift-shop");
    m_x.click(m_window.x + 27, m_window.y + m_window.height - 33);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    // The game's "Log in" logs out: the login window opens again.
    clickHostButton("Log in");
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    keep("7-logged-out");
    closeAndExpectZero();
}

TEST_F(WindowedApp, AWrongPasswordShowsTheServersMessageAndTheWindowFitsALowScreen) {
    // 540x960 points do not fit 800 pixels: the window keeps its shape at the screen's height.
    ASSERT_NO_FATAL_FAILURE(launch(1280, 800, {}));
    EXPECT_EQ(m_window.height, 800);
    EXPECT_EQ(m_window.width, 450);
    EXPECT_GE(m_window.y, 0);
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    enterAccount("demo01", "wrong-password");
    const oskit::gl::Image typed = shot();
    pressLogin();
    // The box is black for under a second of the wall clock before it fades: every frame the window
    // shows is looked at, since screenshots on a timer fell between them on a loaded machine.
    std::optional<oskit::gl::Image> boxed;
    m_x.watchFrames(m_window.id, m_window, [&](const oskit::gl::Image& frame) {
        if (newBlackPixels(frame, typed, m_cardX - m_window.x, m_cardY - m_window.y, kCardWidth, kCardHeight) <=
            200) {
            return false;
        }
        boxed = frame;
        return true;
    }, 60);
    EXPECT_TRUE(waitUntil([&] { return logHas("账号或密码错误"); }, 30)) << log();
    ASSERT_TRUE(boxed) << "the message's box on the card\n" << log();
    keep("wrong-password", *boxed);
    closeAndExpectZero();
}

}  // namespace

namespace {

// demo04 is asked for its real name at every login until it gave it: when the player logs in by
// hand, and again when the app logs in by itself with the stored account at the next start.
TEST_F(WindowedApp, TheRealNameFormIsAskedOnTheTypedAndOnTheAutomaticLogin) {
    const std::string asked = "The platform asks for the account's real name";
    ASSERT_NO_FATAL_FAILURE(launch(1280, 1024, {"--size", "540x960"}));
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    enterAccount("demo04", "demo000");
    pressLogin();
    ASSERT_TRUE(waitUntil([&] { return logHas(asked); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    keep("real-name-typed-login");
    // Later: the form's close button, then the chooser's first sub-account.
    clickCard(60, 260);
    ASSERT_TRUE(waitUntil([&] { return logHas("loginxiao/xiaohao"); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    clickCard(kCardWidth / 2, kFirstSubAccount);
    ASSERT_TRUE(waitUntil([&] { return logHas("Logged in: goToLogin"); }, 30)) << log();

    closeAndExpectZero();
    ASSERT_NO_FATAL_FAILURE(startApp({"--size", "540x960"}));
    ASSERT_TRUE(waitUntil([&] { return logHas("login/dologin"); }, 60)) << log();
    EXPECT_TRUE(waitUntil([&] { return logHas(asked); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    keep("real-name-automatic-login");
    closeAndExpectZero();
}

// The page the login window opens on logs in with a phone and the demo's SMS code: a phone no
// account has gets a new account of its own, bound to that phone.
TEST_F(WindowedApp, ThePhonePageLogsInANewPhoneWithTheDemoCode) {
    const std::string phone = "13700137000";
    ASSERT_NO_FATAL_FAILURE(launch(1280, 1024, {"--size", "540x960"}));
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    clickPage(kCardWidth / 2, kFirstField);
    m_x.type(phone);
    // Left of the code field's send button.
    clickPage(60, kSecondField);
    m_x.type(tavix::demo::DemoUserCentre::kDemoCode);
    clickPage(kAgreementX, kAgreementY);
    keep("phone-1-typed");
    pressLogin();
    ASSERT_TRUE(waitUntil([&] { return logHas("loginxiao/xiaohao"); }, 30)) << log();
    EXPECT_FALSE(logHas("The platform refused the login")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    keep("phone-2-sub-accounts");
    clickCard(kCardWidth / 2, kFirstSubAccount);
    EXPECT_TRUE(waitUntil([&] { return logHas("Logged in: goToLogin"); }, 30)) << log();
    EXPECT_EQ(m_servers.demoPlatform().userCentre().phoneOf(phone), phone);
    closeAndExpectZero();
}

// The one-tap page proposes a free name; with a password of the player's the account is made,
// its picture kept in the album, and it logs in at once.
TEST_F(WindowedApp, AOneTapAccountIsRegisteredByTypingItsPasswordAndLogsIn) {
    ASSERT_NO_FATAL_FAILURE(launch(1280, 1024, {"--size", "540x960"}));
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    clickCard(250, kTabHeight / 2);
    clickPage(kCardWidth / 2, kSecondField);
    m_x.type("secret7");
    clickPage(kAgreementX, kAgreementY);
    keep("one-tap-1-typed");
    pressLogin();
    ASSERT_TRUE(waitUntil([&] { return logHas("Platform server: login/dologin"); }, 30)) << log();
    keep("one-tap-2-registered");
    EXPECT_FALSE(std::filesystem::is_empty(m_scratch / "data/Pictures")) << "the new account's picture";
    ASSERT_TRUE(waitUntil([&] { return logHas("loginxiao/xiaohao"); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    keep("one-tap-3-sub-accounts");
    clickCard(kCardWidth / 2, kFirstSubAccount);
    EXPECT_TRUE(waitUntil([&] { return logHas("Logged in: goToLogin"); }, 30)) << log();
    closeAndExpectZero();
}

// With --direct-login only the app's own login view shows (no platform login window), and a
// typed operator account logs the game in.
TEST_F(WindowedApp, TheDirectLoginViewAloneLogsInByTyping) {
    ASSERT_NO_FATAL_FAILURE(launch(1280, 1024, {"--size", "540x960", "--direct-login"}));
    // The view's panel: 10 points in from the sides, (height / 2 - 180) high in the middle; five
    // rows: the two fields from the top, the button at the bottom.
    const int panelHeight = m_window.height / 2 - 180;
    const int row = panelHeight / 5;
    const int panelY = m_window.y + (m_window.height - panelHeight) / 2;
    const int middle = m_window.x + m_window.width / 2;
    ASSERT_TRUE(waitUntil([&] { return logHas("Operator's server: /v1/game/init?"); }, 60)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    m_x.click(middle, panelY + 15 + row / 2);
    m_x.type(tavix::demo::DemoServers::kOperatorUser);
    m_x.click(middle, panelY + row + 30 + row / 2);
    m_x.type(tavix::demo::DemoServers::kOperatorPassword);
    keep("direct-login-typed");
    m_x.click(middle, panelY + panelHeight - 10 - row / 2);
    EXPECT_TRUE(waitUntil([&] { return logHas("Logged in: goToLogin"); }, 30)) << log();
    EXPECT_FALSE(logHas("Platform server: login/")) << "no platform login window opened";
    closeAndExpectZero();
}

// SIGTERM ends the app with status 0 (within the stop grace) in the states a player leaves it in: the
// login window, the game logged in, the resource pavilion over it and a payment waiting in the
// payment centre. After the typed login the app logs in with the stored account at each start.
TEST_F(WindowedApp, SigtermEndsTheAppInEveryStateOfPlay) {
    const auto stop = [&](const char* state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ASSERT_TRUE(m_app->alive()) << state << "\n" << log();
        const apptest::AppProcess::Stop stopped = m_app->stopWith(SIGTERM);
        EXPECT_EQ(stopped.exitCode, 0) << state << " (ended after " << stopped.seconds << " s)\n" << log();
    };
    const std::vector<std::string> size = {"--size", "540x960"};
    // The stored account logs in by itself; the player chooses the sub-account.
    const auto startLoggedIn = [&] {
        ASSERT_NO_FATAL_FAILURE(startApp(size));
        ASSERT_TRUE(waitUntil([&] { return logHas("loginxiao/xiaohao"); }, 60)) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        clickCard(kCardWidth / 2, kFirstSubAccount);
        ASSERT_TRUE(waitUntil([&] { return logHas("Logged in: goToLogin"); }, 30)) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    };
    ASSERT_NO_FATAL_FAILURE(launch(1280, 1024, size));
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    stop("the login window");

    ASSERT_NO_FATAL_FAILURE(startApp(size));
    ASSERT_NO_FATAL_FAILURE(waitForCard());
    enterAccount("demo01", "demo123");
    pressLogin();
    ASSERT_TRUE(waitUntil([&] { return logHas("loginxiao/xiaohao"); }, 60)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    clickCard(kCardWidth / 2, kFirstSubAccount);
    ASSERT_TRUE(waitUntil([&] { return logHas("Logged in: goToLogin"); }, 30)) << log();
    stop("the game logged in");

    startLoggedIn();
    clickHostButton("Report role");
    ASSERT_TRUE(waitUntil([&] { return logHas("/v1/game/upRole?"); }, 30)) << log();
    clickHostButton("Pavilion");
    ASSERT_TRUE(waitUntil([&] { return logHas("/v1/game/sourceActInfo?"); }, 30)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    keep("sigterm-pavilion");
    stop("the pavilion open");

    startLoggedIn();
    clickHostButton("Pay 6.00");
    ASSERT_TRUE(waitUntil([&] { return purpleButtonRow(shot(), m_window.width / 2) > 0; }, 30)) << log();
    keep("sigterm-payment-centre");
    stop("a payment waiting in the payment centre");
    EXPECT_EQ(m_servers.demoPlatform().coinsOf("demo01"), 1000) << "nothing was paid";
}

}  // namespace
