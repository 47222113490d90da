/*
 * Drives the demo platform's coin top-up, welfare and server-list handlers through the real SDK
 * request clients and checks their replies. The fixture sets demo02 as the shared user name after
 * the base SetUp. The DemoPlatform member is built on the base fixture's server and answers every
 * request. Each request goes through replyTo, which hands the client a success and a failure block
 * and runs until either fires, so every helper returns its reply synchronously. Each balance is
 * read twice after a change, to check that a credit is applied once and not on every read.
 */
#include <gtest/gtest.h>

#include "oskit/foundation/PercentEscape.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"

namespace {

using oskit::Value;

class DemoCoinTopUpsTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // Set after BuilderTest::SetUp so the name holds for every request the test sends.
        ShareVale::sharedInstance()->setUserName(Value("demo02"));
    }
    // Sends a request through `send` (handed the reply and failure blocks) and waits for it.
    template <typename Send>
    Value replyTo(Send send) {
        // The failure block leaves this untouched, so a failed request returns a default Value.
        Value reply;
        bool done = false;
        send(
            [&](const Value& answer) {
                reply = answer;
                done = true;
            },
            [&](const oskit::net::HttpError&) { done = true; });
        // EXPECT rather than ASSERT: a timeout records a failure, but the helper still returns
        // whatever reply holds.
        EXPECT_TRUE(runUntil([&] { return done; }));
        return reply;
    }
    // The balance as the top-up page asks for it.
    Value balance() {
        // Takes field b of the reply. With the starting wallet this is 30, as the first test's
        // opening check expects.
        return replyTo([](auto success, auto failure) {
            DVRequest::postEncoded(DVPath::kCoinBalance, Value::dictionary({{"z", "a9"}, {"b", "demo02"}}), success,
                                   failure);
        })["b"];
    }
    Value form(const char* path, Value parameters) {
        return replyTo([&](auto success, auto failure) {
            QZNSdpNetTool::sharedTool().PostWithURLString(path, parameters, success, failure);
        });
    }

    // A default member initializer can use the base's server, because the base class is built
    // before this member.
    tavix::demo::DemoPlatform demo{server};
};

}  // namespace

TEST_F(DemoCoinTopUpsTest, TopUpsCreditCoinsOnceAndOddAmountsAreRefused) {
    EXPECT_EQ(balance(), Value(30));
    // A web top-up counts once its page was confirmed, and only once.
    std::string page;
    // The failure block also fills page, with a "refused" prefix, so the wait below ends whichever
    // block fires.
    DVPayAPI::doBuyPtbByWxWithMoney(
        Value("12.5"), [&](const NotifyServer& server) { page = server.url.description(); },
        [&](const Value& message) { page = "refused " + message.description(); });
    ASSERT_TRUE(runUntil([&] { return !page.empty(); }));
    // The +6 skips the six characters of "order=". If the marker were absent, npos+6 wraps to 5,
    // and the equality check below would then fail.
    const std::string order = page.substr(page.find("order=") + 6);
    EXPECT_EQ(page, server.paymentPageURL(order));
    // Still 30: opening the payment page credits nothing until it is confirmed.
    EXPECT_EQ(balance(), Value(30));
    server.confirmWebPayment(order);
    // 30 + 125 = 155, because 12.5 yuan gives 125 coins at 10 coins per yuan. The repeated read
    // shows the credit is not applied again.
    EXPECT_EQ(balance(), Value(155));
    EXPECT_EQ(balance(), Value(155));

    std::string outcome;
    DVPayAPI::doBuyPtbByAlipayWithMoney(
        Value("10"), [&](const AlipayInfo& info) { outcome = info.signStr.description(); },
        [&](const Value& message) { outcome = "refused " + message.description(); });
    ASSERT_TRUE(runUntil([&] { return !outcome.empty(); }));
    // The provider's sign string carries the ordered amount as total_amount.
    EXPECT_NE(outcome.find("total_amount=10"), std::string::npos);
    // A provider-app top-up counts once the provider told the merchant (its notify_url), not
    // when it is ordered: a cancelled one gives no coins.
    EXPECT_EQ(balance(), Value(155));
    const std::size_t notifyAt = outcome.find("notify_url=");
    ASSERT_NE(notifyAt, std::string::npos);
    // The +11 skips "notify_url=" and the value runs to the next &. With no & the length wraps to
    // a huge count, and substr then takes the rest of the string.
    const std::string escaped = outcome.substr(notifyAt + 11, outcome.find('&', notifyAt) - notifyAt - 11);
    const std::optional<std::string> notify = oskit::percentDecoded(escaped);
    ASSERT_TRUE(notify);
    // rfind from position 0 can only match at the very start, so this checks that the decoded
    // address begins with the server's confirm path.
    ASSERT_EQ(notify->rfind(server.origin() + "/h5pay/confirm?order=", 0), 0u) << *notify;
    server.confirmWebPayment(notify->substr(notify->find("order=") + 6));
    // 155 + 100 = 255 for 10 yuan, credited only after the confirm call.
    EXPECT_EQ(balance(), Value(255));
    EXPECT_EQ(balance(), Value(255));

    // 12.25 lies inside 10 to 1000 yet is refused with the same message as the out-of-range
    // amounts and "abc".
    for (const char* amount : {"9.9", "1000.5", "12.25", "abc"}) {
        SCOPED_TRACE(amount);
        // Cleared each round, so the wait below sees only this amount's outcome.
        outcome.clear();
        DVPayAPI::doBuyPtbByAlipayWithMoney(
            Value(amount), [&](const AlipayInfo&) { outcome = "ordered"; },
            [&](const Value& message) { outcome = message.description(); });
        ASSERT_TRUE(runUntil([&] { return !outcome.empty(); }));
        EXPECT_EQ(outcome, "充值金额须在10至1000元之间");
    }
    // None of the refused orders changed the balance.
    EXPECT_EQ(balance(), Value(255));
}

TEST_F(DemoCoinTopUpsTest, WelfareAndTwoPagesOfServers) {
    // Field a of 1 and five vipList entries are what the demo answers for game g7.
    const Value welfare = form(DVPath::kWelfare, Value::dictionary({{"username", "demo02"}, {"gid", "g7"}}));
    EXPECT_EQ(welfare["a"], Value(1));
    EXPECT_EQ(welfare["c"]["vipList"].count(), 5u);
    // The two pages are requested separately. The first page's server name must differ from the
    // second's, so the two pages are not the same list.
    const Value first = form(DVPath::kServerList, Value::dictionary({{"gid", "g7"}, {"pagecode", "1"}}));
    const Value second = form(DVPath::kServerList, Value::dictionary({{"gid", "g7"}, {"pagecode", "2"}}));
    EXPECT_EQ(first["auto"], Value(true));
    EXPECT_EQ(first["total_page"], Value(2));
    EXPECT_EQ(second["now_page"], Value(2));
    EXPECT_NE(first["lists"].at(0)["servername"], second["lists"].at(0)["servername"]);
}
