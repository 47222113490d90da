/*
 * Tests quick login through a separate box app. One part is table tests of how the host of a
 * hand-back URL is cut out and parsed into a user name and password. The other is fixture tests of
 * the page's button. The fixture routes every URL handed back to the app through an entry that
 * passes only the callback scheme to handleOpenURL, and it counts entries and posted
 * notifications. The tests share DVQuickLogin's waiting state and the ShareVale singleton, so
 * SetUp and TearDown cancel the wait and reset the user name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/UserDefaults.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/views/DVQuickLogin.h"
#include "platform_sdk/views/DVPwdLoginView.h"
#include "platform_sdk/views/DVQuickLoginView.h"
#include "tests/platform_sdk/views/StepViewsFixture.h"

using oskit::Value;

TEST(QuickLoginHost, OnlyThreeNonEmptyPartsCarryAnAccount) {
    struct Case {
        const char* host;
        bool account;
        const char* userName;
        const char* passWord;
    };
    // An account needs exactly three &-separated parts, the first being DVX_QUICK and the other
    // two non-empty. Parts are percent-decoded, so %26 and %3D become & and = inside the password,
    // and a bad escape such as %zz rejects the whole host.
    const std::vector<Case> cases = {
        {"DVX_QUICK&bob&secret", true, "bob", "secret"},
        {"DVX_QUICK&%E5%BC%A0%E4%B8%89&p%26w%3D1", true, "张三", "p&w=1"},
        {"DVX_QUICK", false, "", ""},
        {"DVX_QUICK&bob", false, "", ""},
        {"DVX_QUICK&&secret", false, "", ""},
        {"DVX_QUICK&bob&", false, "", ""},
        {"DVX_QUICK&a&b&c", false, "", ""},
        {"OTHER&bob&secret", false, "", ""},
        {"DVX_QUICK&bob&bad%zz", false, "", ""},
        {"&&", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        auto account = DVQuickLogin::accountOfHost(c.host);
        ASSERT_EQ(account.has_value(), c.account);
        if (account) {
            EXPECT_EQ(account->userName, c.userName);
            EXPECT_EQ(account->passWord, c.passWord);
        }
    }
    // hostOf drops everything after the host, whether path, query or fragment, and gives nothing
    // for a string without a scheme or for a 5000-character host.
    EXPECT_EQ(DVQuickLogin::hostOf("S://DVX_QUICK&a&b/path?q=1"), "DVX_QUICK&a&b");
    EXPECT_EQ(DVQuickLogin::hostOf("S://DVX_QUICK&a&b#frag"), "DVX_QUICK&a&b");
    EXPECT_FALSE(DVQuickLogin::hostOf("no-scheme"));
    EXPECT_FALSE(DVQuickLogin::hostOf("s://" + std::string(5000, 'a')));
}

// The box-app page and the box app's answer through the application's URL entry, routed as the
// SDK front routes hand-backs of its callback scheme.
class QuickLoginTest : public StepViewsTest {
protected:
    void SetUp() override {
        StepViewsTest::SetUp();
        // Clears any wait left open by an earlier test, and sets the name to "old" so the tests
        // can see whether a login took place.
        DVQuickLogin::cancel();
        ShareVale::sharedInstance()->setUserName(Value("old"));
        oskit::UrlOpener::shared().setApplicationEntry([this](const std::string& url) {
            // Every handed-back URL is counted, including those the quick login then ignores.
            ++entered;
            return oskit::UrlOpener::schemeOf(url) == "dolvexalipayschemeg7" &&
                   DVQuickLogin::handleOpenURL(url, clock);
        });
        observation = oskit::NotificationCenter::defaultCenter().observe(
            DVQuickLogin::kNotification, nullptr, [this](const oskit::Notification&) { ++posted; });
        page = std::static_pointer_cast<DVQuickLoginView>(UIViewExtension::ViewFromXib(DVQuickLoginView::kNibName));
        ASSERT_TRUE(page);
        card->addSubview(page);
        driver->settle();
    }
    // Cancels before the base teardown so that no open wait reaches the next test.
    void TearDown() override {
        DVQuickLogin::cancel();
        observation.reset();
        StepViewsTest::TearDown();
    }
    void handBack(const std::string& host) {
        oskit::UrlOpener::shared().handBack("DolvexAliPaySchemeg7://" + host, loop);
        // Runs the loop once so the queued hand-back is delivered before the test checks its
        // effects.
        loop.runOnce(0);
        driver->settle();
    }
    // Reads the raw defaults file so the test can check what was written to disk, not only what
    // the API returns.
    static std::string defaultsFileText() {
        std::ifstream file(oskit::UserDefaults::suitePath(oskit::UserDefaults::standardSuiteName()));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    Value userName() const { return ShareVale::sharedInstance()->userName(); }

    std::shared_ptr<DVQuickLoginView> page;
    oskit::NotificationCenter::Observation observation;
    int posted = 0;
    int entered = 0;
};

// build/test-artifacts/sdk-quick-login-fallback.png: the page with the player told.
TEST_F(QuickLoginTest, WithoutTheBoxAppItsPageOpensInTheBrowserAndNoAnswerIsAwaited) {
    // No box scheme is registered, so the tap opens the web page instead and starts no wait.
    driver->tap(page->button());
    ASSERT_EQ(oskit::UrlOpener::shared().openedURLs(),
              std::vector<std::string>{server.origin() + "/divevuv/welcome/box?ag=ch3"});
    driver->advance(0.3);
    oskit::ui::View* toast = driver->findText(DVQuickLoginView::kPageOpenedText);
    ASSERT_TRUE(toast) << "the browser may not come to the front";
    EXPECT_LE(toast->superview()->frameInWindow().maxY(), page->button().frameInWindow().minY());
    ASSERT_TRUE(driver->writePng(artifact("sdk-quick-login-fallback.png"), 2.0));
    EXPECT_FALSE(DVQuickLogin::isWaiting(clock));
    // The answer is routed to the app, as the entered count shows, but it logs nobody in because
    // no wait is open.
    handBack("DVX_QUICK&mallory&planted");
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(userName(), Value("old"));
    EXPECT_EQ(posted, 0);
}

TEST_F(QuickLoginTest, TheBoxAppsAnswerLogsInOnceWhileItIsAwaited) {
    // Once the box scheme is registered the tap opens the box app and starts the wait. A later
    // test registers the name in lower case and gets the same result.
    oskit::UrlOpener::shared().registerScheme("VornBox");
    driver->tap(page->button());
    ASSERT_EQ(oskit::UrlOpener::shared().openedURLs(), std::vector<std::string>{"VornBox://quickLogin&g7"});
    EXPECT_TRUE(DVQuickLogin::isWaiting(clock));

    // A host without its parts is ignored (and read no further); the hand-over still waits.
    handBack("DVX_QUICK&bob");
    EXPECT_EQ(userName(), Value("old"));
    EXPECT_TRUE(DVQuickLogin::isWaiting(clock));

    // Thirty seconds on, the wait is still open and the full answer logs bob in.
    driver->advance(30);
    handBack("DVX_QUICK&bob&s3cret-pw");
    EXPECT_EQ(userName(), Value("bob"));
    EXPECT_EQ(ShareVale::sharedInstance()->passWord(), Value("s3cret-pw"));
    EXPECT_EQ(posted, 1);
    // The password is in the keychain file only: not in the defaults, not in the log.
    EXPECT_EQ(defaultsFileText().find("s3cret-pw"), std::string::npos);
    EXPECT_NE(defaultsFileText().find("bob"), std::string::npos);
    EXPECT_FALSE(logged("s3cret-pw"));

    // One answer per hand-over: a second one is somebody else's.
    handBack("DVX_QUICK&mallory&planted");
    EXPECT_EQ(userName(), Value("bob"));
    EXPECT_EQ(posted, 1);
}

TEST_F(QuickLoginTest, AnAnswerAfterTheWaitIsOverIsIgnored) {
    oskit::UrlOpener::shared().registerScheme("vornbox");
    driver->tap(page->button());
    // One second past the window the wait has ended, so the late answer changes nothing and leaves
    // a log line.
    driver->advance(DVQuickLogin::kWindowSeconds + 1);
    EXPECT_FALSE(DVQuickLogin::isWaiting(clock));
    handBack("DVX_QUICK&bob&late");
    EXPECT_EQ(userName(), Value("old"));
    EXPECT_TRUE(ShareVale::sharedInstance()->passWord().isAbsent());
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(logged("no quick login is waiting"));
}

TEST_F(QuickLoginTest, ThePasswordPageOpensTheBoxPageOverTheCardAndBackClosesIt) {
    page->removeFromSuperview();
    auto passwordPage = std::make_shared<DVPwdLoginView>();
    passwordPage->setFrame(card->bounds());
    passwordPage->setLoginView(card);
    card->addSubview(passwordPage);
    driver->settle();
    // The box page is added to the card as a sibling of the password page, not inside it, and its
    // back button removes it so the password page's text shows again.
    ASSERT_TRUE(driver->tapText("盒子登录"));
    ASSERT_TRUE(passwordPage->quickView());
    EXPECT_EQ(passwordPage->quickView()->superview(), card.get());
    EXPECT_TRUE(shows("打开盒子登录"));
    driver->tap(passwordPage->quickView()->backBtn());
    EXPECT_EQ(passwordPage->quickView()->superview(), nullptr);
    EXPECT_TRUE(shows("忘记密码?"));
}

// A screen a person can look at: build/test-artifacts/sdk-quick-login.png.
TEST_F(QuickLoginTest, Artifact) {
    // Captures the page just as SetUp laid it out.
    ASSERT_TRUE(driver->writePng(artifact("sdk-quick-login.png"), 2.0));
}
