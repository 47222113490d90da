/*
 * These tests drive the shared UrlOpener. They check which URLs it reports as openable. They check
 * that openURL records every URL, hands web schemes to the browser callback and hands registered
 * schemes to their handler. They also check that the app's own schemes and handBack reach the
 * application entry only through a run loop. The fixture resets the shared instance after each
 * test, so registrations, callbacks and recorded URLs do not carry over.
 */
#include "oskit/app/UrlOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oskit {
namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    // The opener is process-wide, so without this reset a scheme or callback set in one test would
    // change the results of the next.
    void TearDown() override { UrlOpener::shared().reset(); }
    UrlOpener& opener = UrlOpener::shared();
};

TEST_F(UrlOpenerTest, OnlyWebSchemesAndRegisteredAppsCanOpen) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/box?ag=7", true},
        {"HTTP://example.org", true},
        {"VornBox://fanliURL", false},
        {"no scheme", false},
        {"://x", false},
        {"1abc://x", false},
    };
    // The cases expect web schemes to open in any letter case, and expect a missing scheme, an
    // empty scheme or one starting with a digit to be refused.
    for (const Case& c : cases) {
        EXPECT_EQ(opener.canOpenURL(c.url), c.opens) << c.url;
    }
    opener.registerScheme("vornbox");
    EXPECT_TRUE(opener.canOpenURL("VornBox://fanliURL"));
    // Removing with different letter case still drops the "vornbox" registration, so scheme names
    // compare case-insensitively.
    opener.unregisterScheme("VORNBOX");
    EXPECT_FALSE(opener.canOpenURL("VornBox://fanliURL"));
}

TEST_F(UrlOpenerTest, OpenedUrlsAreRecordedAndWebUrlsGoToTheBrowserWhichSaysWhetherItTookThem) {
    std::vector<std::string> browsed;
    bool browserTakes = true;
    opener.setBrowser([&](const std::string& url) {
        browsed.push_back(url);
        return browserTakes;
    });
    // This call fails because no app handles the scheme, yet the URL is still recorded, as the
    // check on openedURLs expects.
    EXPECT_FALSE(opener.openURL("VornBox://fanliURL"));
    EXPECT_TRUE(opener.openURL("https://example.org/"));
    browserTakes = false;  // no browser could be started
    // The browser callback returns false here, and openURL passes that result on while still
    // recording the URL.
    EXPECT_FALSE(opener.openURL("http://example.org/b"));
    EXPECT_EQ(opener.openedURLs(),
              (std::vector<std::string>{"VornBox://fanliURL", "https://example.org/", "http://example.org/b"}));
    EXPECT_EQ(browsed, (std::vector<std::string>{"https://example.org/", "http://example.org/b"}));
}

TEST_F(UrlOpenerTest, AnInstalledAppIsHandedTheUrlsOfItsSchemeUntilItIsRemoved) {
    std::vector<std::string> started;
    std::vector<std::string> browsed;
    opener.setBrowser([&](const std::string& url) {
        browsed.push_back(url);
        return true;
    });
    // The handler calls openURL again while it runs. The nested web URL reaches the browser, and
    // the outer call still returns true.
    opener.registerScheme("VornBox", [&](const std::string& url) {
        started.push_back(url);
        // The app may open URLs itself while it is started.
        opener.openURL("https://example.org/from-the-app");
    });
    EXPECT_TRUE(opener.openURL("vornbox://quickLogin&42"));
    EXPECT_FALSE(opener.openURL("otherbox://quickLogin&42"));
    opener.unregisterScheme("vornbox");
    EXPECT_FALSE(opener.openURL("VornBox://fanliURL"));
    EXPECT_EQ(started, std::vector<std::string>{"vornbox://quickLogin&42"});
    EXPECT_EQ(browsed, std::vector<std::string>{"https://example.org/from-the-app"});
}

TEST_F(UrlOpenerTest, HandBackReachesTheApplicationEntryOnItsLoop) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<std::string> entered;
    opener.setApplicationEntry([&](const std::string& url) {
        entered.push_back(url);
        return true;
    });
    // handBack only posts the delivery to `loop`, so the entry sees nothing until the loop runs.
    opener.handBack("scheme1://safepay?resultStatus=9000", loop);
    EXPECT_TRUE(entered.empty());
    loop.runUntilIdle();
    EXPECT_EQ(entered, (std::vector<std::string>{"scheme1://safepay?resultStatus=9000"}));
}

TEST_F(UrlOpenerTest, TheAppsOwnSchemesComeBackToItsEntryAndNeverReachTheBrowser) {
    std::vector<std::string> browsed;
    std::vector<std::string> entered;
    opener.setBrowser([&](const std::string& url) {
        browsed.push_back(url);
        return true;
    });
    opener.setApplicationEntry([&](const std::string& url) {
        entered.push_back(url);
        return true;
    });
    opener.registerOwnScheme("DolvexAliPayScheme42");
    EXPECT_TRUE(opener.openURL("dolvexalipayscheme42://safepay?resultStatus=9000"));
    // A URL of the app's own scheme is delivered through the main run loop, so the entry is only
    // reached after that loop drains.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(entered, std::vector<std::string>{"dolvexalipayscheme42://safepay?resultStatus=9000"});
    EXPECT_TRUE(browsed.empty());
    // A library's entry does not replace the app's.
    EXPECT_FALSE(opener.setApplicationEntryUnlessSet([](const std::string&) { return false; }));
    // Clearing the entry with nullptr counts as unset, so the next setApplicationEntryUnlessSet
    // succeeds.
    opener.setApplicationEntry(nullptr);
    EXPECT_TRUE(opener.setApplicationEntryUnlessSet([](const std::string&) { return false; }));
}

}  // namespace
}  // namespace oskit
