// The demo's two wheels as the operator server's handlers answer them.

#include <gtest/gtest.h>

#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoOperator.h"
#include "tools/tavix-demo-servers/DemoTurntables.h"

namespace {

using oskit::Value;
using tavix::demo::DemoTurntables;
using tavix::test::FakeOperatorServer;

// Reads the handlers the demo scripted without a round trip.
struct ReadableServer : FakeOperatorServer {
    using FakeOperatorServer::scriptedFor;
};

class DemoTurntablesTest : public ::testing::Test {
protected:
    // Calls the handler scripted for `path` directly with a request carrying `body`, and returns
    // the value it answers; the default body is an empty dictionary.
    Value answer(const char* path, Value body = Value::dictionary({})) {
        FakeOperatorServer::Received request;
        request.path = path;
        request.bodyJson = std::move(body);
        return server.scriptedFor(path)(request).value;
    }
    // Both fields go as strings, e.g. activity 3 as "3", and `count` as given, e.g. "5".
    Value play(const char* path, int activity, const char* count) {
        return answer(path, Value::dictionary({{"activity_id", std::to_string(activity)}, {"play_num", count}}));
    }

    ReadableServer server;
    tavix::test::FakePlatformServer pictures;
    // Builds the demo on `server`, so every answer below reads the state it holds; each test gets
    // a fresh fixture.
    tavix::demo::DemoOperator demo{server, pictures};
};

TEST_F(DemoTurntablesTest, DrawsGoDownAreRefusedPastWhatIsLeftAndNameTheWinner) {
    const Value info = answer(FakeOperatorServer::kWelfareTurntableActInfo)["data"];
    ASSERT_EQ(info["prop_list"].count(), 8u);
    EXPECT_EQ(info["prop_list"].array()[0]["probability"], Value("5%"));
    EXPECT_EQ(info["turntable_num"].intValue(), 3);

    const char* path = FakeOperatorServer::kWelfareTurntablePlay;
    // Five draws with three left are refused (code 0); none are used, as the later count of 2
    // shows.
    EXPECT_EQ(play(path, DemoTurntables::kWelfareActivity, "5")["code"].intValue(), 0) << "five of three";
    // The welfare wheel's path refuses the super wheel's id.
    EXPECT_EQ(play(path, DemoTurntables::kSuperActivity, "1")["code"].intValue(), 0) << "the other wheel's id";
    const Value drawn = play(path, DemoTurntables::kWelfareActivity, "1");
    ASSERT_EQ(drawn["code"].intValue(), 1);
    ASSERT_EQ(drawn["data"]["goodslist"].count(), 1u);
    const Value after = answer(FakeOperatorServer::kWelfareTurntableActInfo)["data"];
    // Three less the one accepted draw.
    EXPECT_EQ(after["turntable_num"].intValue(), 2);
    // The newest win-list entry's title contains the drawn prize's name.
    EXPECT_NE(after["win_list"].array()[0]["title"].string().find(
                  drawn["data"]["goodslist"].array()[0]["goods_name"].string()),
              std::string::npos);
}

TEST_F(DemoTurntablesTest, TheChestPaysOutOnlyWhenTheDrawsFillIt) {
    const char* chest = FakeOperatorServer::kReveiveSuperCumulativeReward;
    const Value before = answer(FakeOperatorServer::kSuperTurntableActInfo)["data"];
    // The chest starts unfilled, so claiming it is refused.
    EXPECT_LT(before["total_played_num"].intValue(), before["current_target_num"].intValue());
    EXPECT_EQ(answer(chest)["code"].intValue(), 0);

    // Five super draws give five prizes and bring the total to at least the target.
    ASSERT_EQ(play(FakeOperatorServer::kSuperTurntablePlay, DemoTurntables::kSuperActivity, "5")["data"]["goodslist"].count(),
              5u);
    const Value full = answer(FakeOperatorServer::kSuperTurntableActInfo)["data"];
    EXPECT_GE(full["total_played_num"].intValue(), full["current_target_num"].intValue());
    EXPECT_EQ(answer(chest)["code"].intValue(), 1);
    // After one payout a second claim is refused.
    EXPECT_EQ(answer(chest)["code"].intValue(), 0) << "paid once";
}

}  // namespace
