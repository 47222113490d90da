/*
 * Drives the SDK front end on a 375×667 window against the fake platform server from
 * PayScreenTest. The fixture replaces the login window with a recorder that counts openings and
 * keeps the success and failure blocks, so a test can answer a login by calling them. start()
 * serves the SDK-information reply, launches the SDK, waits for that request and settles. The
 * update state this sets lives in the DVSdkInitUtil singleton, which TearDown resets along with
 * the login window and any quick login. The tests cover the forced-update notice, login hand-off,
 * role reports, logout, orientations and URL hand-backs.
 */
#include <filesystem>
#include <fstream>

#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/net/UrlCache.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/front/DVSdkInitUtil.h"
#include "platform_sdk/front/DVUpdateView.h"
#include "platform_sdk/front/DolvSDK.h"
#include "platform_sdk/views/DVQuickLogin.h"
#include "tests/platform_sdk/core/PayScreenFixture.h"

namespace {

// The SDK front on a phone-sized window against the fake platform server. The login window is a
// recorder: it notes that it was opened and keeps its blocks.
class DolvSDKTest : public PayScreenTest {
protected:
    // The recorder goes in after the base fixture is up and before any login, since a login opens
    // whichever window block is set.
    void SetUp() override {
        PayScreenTest::SetUp();
        DolvSDK::setLoginWindow([this](DolvSDK::LoginSuccess success, DolvSDK::LoginWindowFailure failure) {
            ++windowsOpened;
            windowSuccess = std::move(success);
            windowFailure = std::move(failure);
        });
    }
    void TearDown() override {
        // The shared init state is reset and the window block, which captures this fixture, is
        // cleared before the base teardown. Otherwise an update flag or a dangling capture would
        // reach the next test.
        DVSdkInitUtil::sharedInstance().reset();
        DolvSDK::setLoginWindow(nullptr);
        DVQuickLogin::cancel();
        PayScreenTest::TearDown();
    }

    // Starts the SDK with the SDK-information reply given and waits until it is handled.
    void start(const Value& reply) {
        // The reply is set before launching, so the very first SDK-information request already
        // gets it.
        server.reply(DVPath::kSdkInfo, reply);
        DolvSDK::didFinishLaunching();
        // An ASSERT inside a void helper only returns from the helper, and the calling test
        // carries on.
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kSdkInfo) > 0; }));
        settle();
    }
    std::size_t updateViewsOnScreen() const {
        std::size_t shown = 0;
        for (const auto& view : window->subviews()) {
            // Only direct subviews of the game window are counted, so a notice placed over another
            // window is not included.
            shown += dynamic_cast<DVUpdateView*>(view.get()) != nullptr;
        }
        return shown;
    }
    void login() {
        // Successes are stored as the four strings joined by '|', and failures as code and message
        // pairs, so tests can compare whole lists.
        DolvSDK::loadLoginViewResultSuccess(
            [this](const std::string& time, const std::string& name, const std::string& sign,
                   const std::string& rz) { logins.push_back(time + "|" + name + "|" + sign + "|" + rz); },
            [this](std::int64_t code, const std::string& message) {
                failures.push_back({code, message});
            });
    }

    int windowsOpened = 0;
    DolvSDK::LoginSuccess windowSuccess;
    DolvSDK::LoginWindowFailure windowFailure;
    std::vector<std::string> logins;
    std::vector<std::pair<std::int64_t, std::string>> failures;
};

TEST_F(DolvSDKTest, AnUpdateURLShowsTheUpdateNoticeAndEveryLoginFailsAndShowsItAgain) {
    start(Value::dictionary(
        {{"code", 1}, {"data", Value::dictionary({{"url", "https://dl.example.com/app"}})}}));
    // The request's fields come from the fixture's settings, and any added or missing field fails
    // this comparison.
    EXPECT_EQ(sent(DVPath::kSdkInfo),
              Value::dictionary({{"z", "a9"}, {"x", "ios"}, {"v", "4"}, {"g", "42"}, {"f", "ch3"}}));
    // There is one notice on the game window, and the init util tracks it weakly.
    ASSERT_EQ(updateViewsOnScreen(), 1u);
    auto shown = DVSdkInitUtil::sharedInstance().shownViews();
    ASSERT_EQ(shown.size(), 1u);
    // The notice is centred in the 375×667 window.
    EXPECT_EQ(shown[0].lock()->center(), (oskit::ui::Point{375.0 / 2, 667.0 / 2}));
    EXPECT_TRUE(shows(DVUpdateView::kTitle));
    EXPECT_TRUE(shows(DVUpdateView::kButtonTitle));
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-forced-update.png"), 2.0));

    login();
    // While an update is required, a login fails at once with code -10 without opening the window,
    // and it adds another notice over the first.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (std::pair<std::int64_t, std::string>{-10, "SDK需要更新"}));
    EXPECT_EQ(windowsOpened, 0);
    EXPECT_EQ(updateViewsOnScreen(), 2u) << "one more notice over the first";

    settle();
    // Tapping the button opens the URL from the reply and leaves both notices in place.
    ASSERT_TRUE(driver->tapText(DVUpdateView::kButtonTitle));
    const auto opened = oskit::UrlOpener::shared().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "https://dl.example.com/app");
    EXPECT_EQ(updateViewsOnScreen(), 2u) << "the notice has no way to close";

    // The URL cache was installed with the platform's sizes.
    auto cache = oskit::net::UrlCache::shared();
    ASSERT_TRUE(cache);
    // 4194304 and 33554432 bytes are 4 MiB and 32 MiB, and the disk path must exist as a directory
    // after launch.
    EXPECT_EQ(cache->memoryCapacity(), 4194304u);
    EXPECT_EQ(cache->diskCapacity(), 33554432u);
    EXPECT_TRUE(std::filesystem::is_directory(cache->diskPath()));
}

// The platform's answer on updates can come after the login window opened (it races the game
// server's start reply): the notice shows over that window and its login still fails.
TEST_F(DolvSDKTest, AnUpdateAnnouncedWhileTheLoginWindowIsOpenShowsOverItAndFailsItsLogin) {
    // The login comes before launch, so the window is already open when the update answer arrives.
    login();
    ASSERT_EQ(windowsOpened, 1);
    // The login window: its own window over the game's, which stays the key window.
    auto loginWindow = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
    loginWindow->setBackgroundColor(oskit::ui::Color(0, 0, 0, 0.5));
    loginWindow->setHidden(false);
    start(Value::dictionary(
        {{"code", 1}, {"data", Value::dictionary({{"url", "https://dl.example.com/app"}})}}));
    ASSERT_TRUE(DVSdkInitUtil::sharedInstance().requiresUpdate());
    // The notice must be a subview of the login window, not of the game's key window, or it would
    // be hidden underneath.
    std::size_t overLogin = 0;
    for (const auto& view : loginWindow->subviews()) {
        overLogin += dynamic_cast<DVUpdateView*>(view.get()) != nullptr;
    }
    EXPECT_EQ(overLogin, 1u) << "the notice is not hidden under the login window";
    // A driver on the login window captures that window with its notice.
    oskit::ui::TestDriver over(*loginWindow);
    over.settle();
    ASSERT_TRUE(over.writePng(artifact("sdk-forced-update-over-login.png"), 2.0));

    // A login made in the window: refused, and the notice stays on the game once the window,
    // which closes after a login, is gone.
    windowSuccess("1765610000", "alice", "sign-1", "2");
    EXPECT_TRUE(logins.empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (std::pair<std::int64_t, std::string>{-10, "SDK需要更新"}));
    // After the login window is hidden, the game window holds one notice.
    loginWindow->setHidden(true);
    EXPECT_EQ(updateViewsOnScreen(), 1u);
}

TEST_F(DolvSDKTest, WithoutAnUpdateLoginsOpenTheWindowAndPassItsAnswersOn) {
    struct Case {
        const char* name;
        Value reply;
    } cases[] = {
        {"empty url", Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", ""}})}})},
        {"not a url", Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", "soon"}})}})},
        {"data not a dictionary",
         Value::dictionary({{"code", 1}, {"data", Value::array({Value("https://x.y/z")})}})},
        {"url a list",
         Value::dictionary(
             {{"code", 1}, {"data", Value::dictionary({{"url", Value::array({"https://x.y/z"})}})}})},
        {"url an object",
         Value::dictionary(
             {{"code", 1},
              {"data", Value::dictionary({{"url", Value::dictionary({{"u", "https://x.y/z"}})}})}})},
        {"code not 1",
         Value::dictionary({{"code", 0}, {"data", Value::dictionary({{"url", "https://x.y/z"}})}})},
    };
    // Each case resets the init state and waits for one more request than before, because the
    // request count keeps growing across cases.
    for (const Case& c : cases) {
        DVSdkInitUtil::sharedInstance().reset();
        server.reply(DVPath::kSdkInfo, c.reply);
        const std::size_t before = server.count(DVPath::kSdkInfo);
        DolvSDK::didFinishLaunching();
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kSdkInfo) > before; })) << c.name;
        settle();
        // None of these replies needs an update: that takes a code of 1 and a data.url that is
        // non-empty URL text.
        EXPECT_EQ(updateViewsOnScreen(), 0u) << c.name;
        EXPECT_FALSE(DVSdkInitUtil::sharedInstance().requiresUpdate()) << c.name;
    }
    login();
    ASSERT_EQ(windowsOpened, 1);
    // The window's success passes its four strings on in order.
    windowSuccess("1765610000", "alice", "sign-1", "2");
    // The window's failure block takes the message first and the code as text. The SDK passes on a
    // numeric code ahead of the message, so "-3" becomes -3.
    windowFailure("密码错误", "-3");
    // A second failure is still passed on, and only its code is checked.
    windowFailure("注销", "-9");
    EXPECT_EQ(logins, std::vector<std::string>{"1765610000|alice|sign-1|2"});
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], (std::pair<std::int64_t, std::string>{-3, "密码错误"}));
    EXPECT_EQ(failures[1].first, -9);
}

TEST_F(DolvSDKTest, AnUnreachableServerLeavesLoginsAllowed) {
    // Closing the connection makes the SDK-information request fail, and the test waits for the
    // error log line.
    server.closeConnection(DVPath::kSdkInfo);
    DolvSDK::didFinishLaunching();
    ASSERT_TRUE(pumpUntil([&] { return logged("errorStr = "); }));
    // A failed check does not block logins, and the window opens.
    login();
    EXPECT_EQ(windowsOpened, 1);
}

TEST_F(DolvSDKTest, TheRoleReportNeedsFiveTextsAndAnswersOneZeroOrTwo) {
    std::vector<int> results;
    const auto report = [&](const Value& zoneName) {
        // Only the zone name varies between calls, and the sixth argument is a null Value.
        DolvSDK::SetUserInfoDataWithRoleId(Value("r1"), Value("剑客"), Value(30), Value("s2"), zoneName,
                                           Value(), [&](int result) { results.push_back(result); });
    };
    report(Value(""));
    report(Value());
    // An empty or null zone name answers 2 without a request. The results are there without
    // pumping, so this answer comes synchronously.
    EXPECT_EQ(results, (std::vector<int>{2, 2}));
    EXPECT_EQ(server.count(DVPath::kSetRole), 0u);

    server.reply(DVPath::kSetRole, Value::dictionary({{"code", 1}}));
    report(Value("二区"));
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results.back(), 1);
    // The request carries the role id in c, the level as a number in e and the zone name in x.
    const Value sentRole = lastSent(DVPath::kSetRole);
    EXPECT_EQ(sentRole["c"], Value("r1"));
    EXPECT_EQ(sentRole["e"], Value(30));
    EXPECT_EQ(sentRole["x"], Value("二区"));
    EXPECT_EQ(sentRole["h"], Value("")) << "a missing attach goes as the empty text";

    // A reply with code 0 gives result 0.
    server.reply(DVPath::kSetRole, Value::dictionary({{"code", 0}, {"msg", "角色信息有误"}}));
    report(Value("二区"));
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 4; }));
    EXPECT_EQ(results.back(), 0);
}

TEST_F(DolvSDKTest, LogoutHidesTheButtonStopsItsReportTellsTheServerAndEndsAutomaticLogin) {
    server.reply(DVPath::kLogout, Value::dictionary({{"z", 1}}));
    // Login style 1 is set so the test can see logout change it to 2.
    ShareVale::sharedInstance()->setLoginStyle(1);
    QZNHelperBtn::show();
    // The floating button is shown with a running timer, so logout must both hide it and remove
    // the timer, not just stop it.
    QZNHelperBtn::shared().startTimer();
    ASSERT_TRUE(QZNHelperBtn::shared().isTimerRunning());
    DolvSDK::LoginOut();
    EXPECT_TRUE(QZNHelperBtn::isHidden());
    EXPECT_FALSE(QZNHelperBtn::shared().hasTimer());
    EXPECT_EQ(ShareVale::sharedInstance()->loginStyle(), 2u);
    // The server is told asynchronously, so the test pumps until the logout request arrives.
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kLogout) > 0; }));
    // The button is a shared instance, so resetting it keeps its state out of the next test.
    QZNHelperBtn::resetShared();
}

TEST_F(DolvSDKTest, OrientationsFollowTheBundlesList) {
    struct Case {
        std::vector<const char*> entries;
        std::uint64_t mask;
    } cases[] = {
        {{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}, 26},
        {{"UIInterfaceOrientationLandscapeRight"}, 24},
        {{"UIInterfaceOrientationPortraitUpsideDown"}, 2},
        {{}, 24},
    };
    // Each case writes a fresh Info.plist, truncating the previous one, and points the resource
    // directory at it before asking for the mask.
    for (const Case& c : cases) {
        oskit::ValueArray list;
        for (const char* entry : c.entries) {
            list.push_back(Value(entry));
        }
        const std::string info =
            *oskit::propertyListBytes(Value::dictionary({{"CFBundleIdentifier", "com.tavix.test"},
                                                         {"UISupportedInterfaceOrientations", Value(list)}}),
                                      oskit::PropertyListFormat::Xml);
        std::filesystem::create_directories(scratch / "bundle");
        oskit::AppPaths::setResourceDirectory(scratch / "bundle");
        std::ofstream(scratch / "bundle/Info.plist", std::ios::binary | std::ios::trunc) << info;
        // An empty list gives the same mask as LandscapeRight alone, 24, and UpsideDown alone
        // gives 2. The window argument is the game window and the application argument is null.
        EXPECT_EQ(DolvSDK::supportedInterfaceOrientationsForWindow(nullptr, window.get()), c.mask)
            << c.entries.size();
    }
}

TEST_F(DolvSDKTest, HandBacksTakeOnlyTheSDKsSchemeAndHostsAndLogNoQuery) {
    int quickLogins = 0;
    // The observation is held in a local, so it lasts the whole test and each quick-login
    // notification bumps the counter.
    auto observation = oskit::NotificationCenter::defaultCenter().observe(
        DVQuickLogin::kNotification, nullptr, [&](const oskit::Notification&) { ++quickLogins; });
    // Code 0 means no update, so nothing stands in the way of the hand-back.
    server.reply(DVPath::kSdkInfo, Value::dictionary({{"code", 0}}));
    // An application without a delegate of its own: the SDK takes its URL entry.
    oskit::UrlOpener::shared().setApplicationEntry(nullptr);
    DolvSDK::didFinishLaunching();
    DVQuickLogin::begin(loop.clock());  // the player asked the box app for an account, on the screens' loop
    // Each refused URL differs from the accepted form in one thing: the scheme's suffix, the
    // scheme's case, an https scheme, another host, a host that only contains DVX_QUICK, or no URL
    // at all. Several carry marker texts that must never reach the log.
    const char* refused[] = {
        "DolvexAliPaySchemeevil://DVX_QUICK&mallory&pw?token=SECRET1",
        "dolvexalipayscheme42://DVX_QUICK&mallory&pw",
        "https://DolvexAliPayScheme42/DVX_QUICK&mallory&b?sid=SECRET2",
        "DolvexAliPayScheme42://elsewhere/path?session=SECRET3",
        "DolvexAliPayScheme42://notDVX_QUICK&mallory&b",
        "not a url SECRET4",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(DolvSDK::handleOpenURL(nullptr, url)) << url;
    }
    // None of them started a quick login.
    EXPECT_EQ(quickLogins, 0);
    // The box app answers through the application's URL entry.
    oskit::UrlOpener::shared().handBack("DolvexAliPayScheme42://DVX_QUICK&alice&pw1", loop);
    settle();
    EXPECT_EQ(quickLogins, 1);
    EXPECT_EQ(ShareVale::sharedInstance()->userName(), Value("alice"));
    EXPECT_FALSE(DolvSDK::handleOpenURL(nullptr, "DolvexAliPayScheme42://DVX_QUICK&bob&pw2"))
        << "one answer per hand-over";
    EXPECT_EQ(ShareVale::sharedInstance()->userName(), Value("alice"));

    // Refusals are logged, but no line may hold a marker text, a query, the refused user name or
    // the last field of the accepted URL.
    EXPECT_TRUE(logged("ignored a URL hand-back"));
    for (const std::string& line : logLines()) {
        for (const char* secret : {"SECRET", "mallory", "session=", "pw1"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
    // The provider's answers go to the payment plug (which ignores one for no order of its own).
    EXPECT_TRUE(
        DolvSDK::openURL(nullptr, "DolvexAliPayScheme42://safepay?resultStatus=9000&result=x", Value()));
}

}  // namespace
