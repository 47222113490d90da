// The app's own game-service client between the application delegate and the channel SDK stand-in:
// what the channel SDK, and the adapter it drives, receive from each of the delegate's events.

#include <gtest/gtest.h>

#include <iterator>

#include "channel_sdk/ChannelAdapterRegistry.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ValuePrinter.h"

using namespace shelltest;
using oskit::Value;

namespace {

// An adapter with the channel code and orientation answer a test sets; it keeps the orientation
// questions and URL hand-backs it gets, and refuses every URL.
class ProbeAdapter final : public ChannelAdapterProtocol {
public:
    // Returned as the channel code, which decides whether the orientation answer counts.
    std::string code;
    std::uint64_t orientations = 0;
    // One entry for each orientation question, so a test can count the questions and check the
    // application and window they carried.
    std::vector<std::pair<oskit::Application*, oskit::ui::Window*>> orientationQuestions;
    std::vector<std::pair<std::string, oskit::Application*>> urls;

    int start(const Value&, oskit::Application*, const Value&) override { return 0; }
    Value channelCode() override { return Value(code); }
    std::string channelName() override { return "probe"; }
    std::string channelVersion() override { return "1"; }
    std::string frameworkVersion() override { return "1"; }
    int login() override { return 0; }
    int logout() override { return 0; }
    Value userId() override { return Value(); }
    Value userNick() override { return Value(); }
    Value sessionId() override { return Value(); }
    void updateUserId(const Value&) override {}
    void updateUserNick(const Value&) override {}
    void updateUserData(const Value&) override {}
    void updateOrderData(const Value&) override {}
    Value realNameInfo() override { return Value(); }
    void updateRole(const ChannelRoleInfo&) override {}
    void updateRole(const ChannelRoleInfo&, bool) override {}
    int buy(const std::string&, const ChannelProductInfo&, const ChannelRoleInfo&) override { return 0; }
    int openURL(const std::string& url, const std::string&, oskit::Application* application,
                const Value&) override {
        return handleOpenURL(url, application);
    }
    // Both openURL overloads route here, so each hand-back is recorded once whichever overload the
    // SDK calls; returning -1 refuses every URL.
    int handleOpenURL(const std::string& url, oskit::Application* application) override {
        urls.emplace_back(url, application);
        return -1;
    }
    int openURL(const std::string& url, oskit::Application* application, const Value&) override {
        return handleOpenURL(url, application);
    }
    // Records the question before giving the answer the test set.
    std::uint64_t supportedInterfaceOrientations(oskit::Application* application,
                                                 oskit::ui::Window* window) override {
        orientationQuestions.emplace_back(application, window);
        return orientations;
    }
};

class AppClientForwarding : public ::testing::Test {
protected:
    void SetUp() override {
        ChannelSDK::shared().reset();
        // The factory hands out whatever the adapter member holds when the SDK starts, so
        // replacing the member before a start decides which adapter the SDK drives.
        ChannelAdapterRegistry::shared().registerClass(ChannelSDK::kAdapterClassName,
                                                       [this] { return adapter; });
        ASSERT_TRUE(shell.launch());
        setGameServiceClient(nullptr);
    }
    // Unregistering drops the factory, whose lambda holds this fixture, before the fixture is
    // destroyed.
    void TearDown() override {
        ChannelSDK::shared().reset();
        ChannelAdapterRegistry::shared().unregisterClass(ChannelSDK::kAdapterClassName);
    }
    // Starts the channel SDK afresh over an adapter of that channel code.
    void startChannel(const std::string& code, std::uint64_t orientations) {
        // The reset comes before the new adapter so that start() builds its adapter from the fresh
        // one, not from an earlier case's.
        ChannelSDK::shared().reset();
        adapter = std::make_shared<ProbeAdapter>();
        adapter->code = code;
        adapter->orientations = orientations;
        ASSERT_EQ(ChannelSDK::shared().start(Value::dictionary({})), 0);
    }

    ShellFixture shell;
    // A default adapter exists so a test that never starts the channel can still check that
    // nothing reached it.
    std::shared_ptr<ProbeAdapter> adapter = std::make_shared<ProbeAdapter>();
};

TEST_F(AppClientForwarding, EachApplicationEventReachesTheChannelOnceWithTheApplicationAndItsDetail) {
    // The explicit length of 9 keeps the leading NUL byte and the bytes after it; built from the
    // literal alone, the string would end at the NUL and be empty.
    const std::string token("\x00\xff\x10 token", 9);
    // Going inactive and then active yields four events in the table: resign active, enter
    // background, enter foreground, become active.
    shell.app->setActive(false);
    shell.app->setActive(true);
    ShellFixture::deliver();
    shell.delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
    shell.delegate->didFailToRegisterForRemoteNotificationsWithError("no valid entitlement");
    std::vector<Value> restored;
    EXPECT_TRUE(shell.delegate->continueUserActivity(
        Value::dictionary(
            {{"activityType", "NSUserActivityTypeBrowsingWeb"}, {"webpageURL", "https://example.org/a"}}),
        [&](const Value& objects) { restored.push_back(objects); }));
    // Quitting gives the last event, applicationWillTerminate.
    shell.app->requestQuit();

    const struct {
        const char* name;
        std::string detail;
    } expected[] = {
        {"applicationWillResignActive", ""},
        {"applicationDidEnterBackground", ""},
        {"applicationWillEnterForeground", ""},
        {"applicationDidBecomeActive", ""},
        {"didRegisterForRemoteNotifications", token},
        {"didFailToRegisterForRemoteNotifications", "no valid entitlement"},
        {"continueUserActivity", "NSUserActivityTypeBrowsingWeb"},
        {"applicationWillTerminate", ""},
    };
    // The events are compared index by index, so an equal count with matching names means each
    // event came once and in this order.
    const auto& events = ChannelSDK::shared().applicationEvents();
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, expected[i].name) << i;
        EXPECT_EQ(events[i].detail, expected[i].detail) << expected[i].name;
        EXPECT_EQ(events[i].application, shell.app.get()) << expected[i].name;
    }
    // The channel restores nothing, and says so once.
    EXPECT_EQ(restored, std::vector<Value>{Value(oskit::ValueArray{})});
    EXPECT_TRUE(adapter->urls.empty());
}

TEST_F(AppClientForwarding, TheChannelKeepsOnlyItsLatestEvents) {
    // With N for kMaxApplicationEvents, N+3 errors are sent; the oldest three are dropped, so
    // "error 3" is first and "error N+2" is last.
    for (std::size_t i = 0; i < ChannelSDK::kMaxApplicationEvents + 3; ++i) {
        shell.delegate->didFailToRegisterForRemoteNotificationsWithError("error " + std::to_string(i));
    }
    const auto& events = ChannelSDK::shared().applicationEvents();
    ASSERT_EQ(events.size(), ChannelSDK::kMaxApplicationEvents);
    EXPECT_EQ(events.front().detail, "error 3");
    EXPECT_EQ(events.back().detail, "error " + std::to_string(ChannelSDK::kMaxApplicationEvents + 2));
}

// Only the exact codes "711" and "39" pass the channel's answer through; "7110" shows a code that
// merely starts with 711 does not count, and every other case answers 30.
TEST_F(AppClientForwarding, TheOrientationAnswerIsTheChannelsOnlyOnChannels711And39) {
    const struct {
        const char* code;  // null: the channel SDK not started
        std::uint64_t channelAnswer;
        int answer;
    } cases[] = {
        {"711", 2, 2}, {"39", 8, 8}, {"1", 2, 30}, {"7110", 16, 30}, {"", 2, 30}, {nullptr, 0, 30},
    };
    for (const auto& c : cases) {
        const std::string name = c.code ? c.code : "not started";
        if (c.code) {
            startChannel(c.code, c.channelAnswer);
        } else {
            // The not-started case resets the SDK and swaps in a fresh adapter, so no questions
            // from an earlier row remain to be counted.
            ChannelSDK::shared().reset();
            adapter = std::make_shared<ProbeAdapter>();
        }
        EXPECT_EQ(gameServiceClient().supportedInterfaceOrientations(), c.answer) << name;
        EXPECT_EQ(shell.delegate->supportedInterfaceOrientationsForWindow(), AppDelegate::kAllOrientations)
            << name;
        // The channel is asked each time, whatever its answer counts for.
        const std::size_t asked = c.code ? 2u : 0u;
        ASSERT_EQ(adapter->orientationQuestions.size(), asked) << name;
        for (const auto& [application, window] : adapter->orientationQuestions) {
            EXPECT_EQ(application, shell.app.get()) << name;
            EXPECT_EQ(window, shell.window()) << name;
        }
    }
}

// The delegate reports the URL as handled both before the SDK starts and after the adapter refuses
// it with -1; only a started channel passes it on, once, with the application.
TEST_F(AppClientForwarding, AUrlHandBackReachesTheAdapterOnceAndIsTrueWhateverItSays) {
    const std::string url = "DolvexAliPayScheme3688://safepay/?resultStatus=9000";
    EXPECT_TRUE(shell.delegate->openURL(url)) << "before the channel SDK started";
    EXPECT_TRUE(adapter->urls.empty());

    startChannel("1", 0);
    EXPECT_TRUE(shell.delegate->openURL(url));
    ASSERT_EQ(adapter->urls.size(), 1u);
    EXPECT_EQ(adapter->urls[0].first, url);
    EXPECT_EQ(adapter->urls[0].second, shell.app.get());
}

}  // namespace
