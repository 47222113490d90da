#include "tests/shell/qy_sdk/GameServiceFixture.h"

namespace gameservice_test {
namespace {

using StatisticsSDKAPIRoles = GameServiceTest;

Value report(Value type) {
    Value role = Value::dictionary({{"server_id", "1"},
                                    {"server_name", "Server One"},
                                    {"role_id", "r9"},
                                    {"role_name", "Old  Wang"},
                                    {"role_level", "40"},
                                    {"vip_level", "3"},
                                    {"party_name", "Red Lotus"},
                                    {"role_balance", "0"}});
    role.set("type", type);
    return role;
}

TEST_F(StatisticsSDKAPIRoles, ReportStoresTheRoleUpdatesTheChannelAndSendsItWhole) {
    const Value role = report("1");
    client->doRoleReport(role);
    EXPECT_EQ(server.writes, (std::vector<std::string>{
                                 "server_id=1", "role_id=r9", "server_name=Server One", "role_name=Old  Wang",
                                 "role_balance=0", "role_level=40", "vip_level=3", "party_name=Red Lotus"}));
    EXPECT_EQ(server.saves, 1) << "one report, one write of the stored state";
    ASSERT_EQ(channel.roleUpdates.size(), 1u);
    EXPECT_EQ(channel.roleUpdates[0].role.roleName, Value("Old  Wang"));
    EXPECT_EQ(channel.roleUpdates[0].role.partyName, Value("Red Lotus"));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].path, "/v1/game/upRole?");
    EXPECT_EQ(server.requests[0].body, role);
    // The kept record has the role name whole, blanks and all.
    ASSERT_TRUE(client->info());
    EXPECT_EQ(client->info()->roleName, Value("Old  Wang"));
    EXPECT_EQ(client->info()->roleLv, 40);

    Value withoutParty = report("0");
    withoutParty.remove("party_name");
    client->doRoleReport(withoutParty);
    EXPECT_EQ(server.writes.back(), "party_name");
    EXPECT_EQ(server.stored.count("party_name"), 0u);
    EXPECT_EQ(server.saves, 2);
}

TEST_F(StatisticsSDKAPIRoles, CreateFlagIsTypeOne) {
    struct Case {
        const char* name;
        Value type;
        bool created;
    };
    const Case cases[] = {
        {"text 1", "1", true},  {"number 1", 1, true},       {"text 0", "0", false},
        {"text 2", "2", false}, {"missing", Value(), false},
    };
    for (const Case& c : cases) {
        GameServiceWorld world;
        world.client->doRoleReport(report(c.type));
        ASSERT_EQ(world.channel.roleUpdates.size(), 1u) << c.name;
        EXPECT_EQ(world.channel.roleUpdates[0].created, c.created) << c.name;
    }
}

TEST_F(StatisticsSDKAPIRoles, SuccessStartsTheCounterAndRefusalDoesNot) {
    client->doRoleReport(report("1"));
    server.reply(ScriptedOperator::replyOf("0", "no such server"));
    ASSERT_EQ(heard("sdksubmitUserInfoSuccess").size(), 1u);
    EXPECT_EQ(heard("sdksubmitUserInfoSuccess")[0],
              Value::dictionary({{"code", "0"}, {"msg", "no such server"}}));
    EXPECT_FALSE(counter.isRunning());
    // The refused role is stored and handed to the channel all the same.
    EXPECT_EQ(server.stored["role_id"], Value("r9"));
    EXPECT_EQ(channel.roleUpdates.size(), 1u);

    client->doRoleReport(report("0"));
    server.reply(ScriptedOperator::replyOf(1, "ok"));
    ASSERT_EQ(heard("sdksubmitUserInfoSuccess").size(), 2u);
    const Value& posted = heard("sdksubmitUserInfoSuccess")[1];
    EXPECT_EQ(posted["code"], Value(1));
    EXPECT_EQ(posted["Userinfo"]["roleName"], Value("Old  Wang"));
    EXPECT_EQ(posted["Userinfo"]["zoneName"], Value("Server One"));
    EXPECT_EQ(posted["Userinfo"]["roleId"], Value(0));  // "r9" has no integer reading
    EXPECT_TRUE(counter.isRunning());
    loop.runUntilIdle();
    EXPECT_EQ(counter.mnowTime(), 1);
}

// A game that reports in a loop makes one request at a time: what it reports meanwhile is stored at
// once, and the latest of it goes out when the request on its way ends (reply or failure). A
// creation is news of its own and is not replaced by later updates.
TEST_F(StatisticsSDKAPIRoles, ReportsMadeWhileOneIsOnItsWayAreCoalescedToTheLatest) {
    auto levelled = [](const char* type, int level) {
        Value role = report(type);
        role.set("role_level", std::to_string(level));
        return role;
    };
    auto sentLevels = [this] {
        std::vector<std::string> levels;
        for (const auto& request : server.requests) {
            levels.push_back(request.body["type"].description() + ":" +
                             request.body["role_level"].description());
        }
        return levels;
    };
    using Levels = std::vector<std::string>;
    for (int level = 1; level <= 100; ++level) {
        client->doRoleReport(levelled("2", level));
    }
    EXPECT_EQ(sentLevels(), Levels{"2:1"});
    ASSERT_EQ(channel.roleUpdates.size(), 1u);
    EXPECT_EQ(server.stored["role_level"], Value("100")) << "stored for the overlays at once";
    EXPECT_EQ(client->info()->roleLv, 100);

    server.reply(ScriptedOperator::replyOf(1, "ok"));
    EXPECT_EQ(sentLevels(), (Levels{"2:1", "2:100"}));
    ASSERT_EQ(channel.roleUpdates.size(), 2u);
    EXPECT_EQ(channel.roleUpdates[1].role.roleLevel, Value("100"));
    EXPECT_EQ(heard("sdksubmitUserInfoSuccess").size(), 1u);
    // A failed request lets the next one go too; with nothing waiting, nothing more is sent.
    client->doRoleReport(levelled("2", 101));
    server.fail("connection reset", 1);
    EXPECT_EQ(sentLevels(), (Levels{"2:1", "2:100", "2:101"}));
    server.reply(ScriptedOperator::replyOf(1, "ok"));
    EXPECT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(heard("sdksubmitUserInfoSuccess").size(), 2u);

    // Idle again: a report goes at once. Behind it an update, a creation and an update: the
    // creation goes next (the update before it is older), then the last update.
    client->doRoleReport(levelled("2", 102));
    client->doRoleReport(levelled("2", 103));
    client->doRoleReport(levelled("1", 1));
    client->doRoleReport(levelled("2", 2));
    client->doRoleReport(levelled("2", 3));
    server.reply(ScriptedOperator::replyOf(1, "ok"));
    server.reply(ScriptedOperator::replyOf(1, "ok"));
    server.reply(ScriptedOperator::replyOf(1, "ok"));
    EXPECT_EQ(sentLevels(), (Levels{"2:1", "2:100", "2:101", "2:102", "1:1", "2:3"}));
    ASSERT_EQ(channel.roleUpdates.size(), 6u);
    EXPECT_TRUE(channel.roleUpdates[4].created);
    EXPECT_FALSE(channel.roleUpdates[5].created);
    EXPECT_EQ(heard("sdksubmitUserInfoSuccess").size(), 5u);
}

TEST(OnlineSeconds, CountsOnTheVirtualClockAndRestartsWithOneSource) {
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    timer counter(loop);
    EXPECT_EQ(counter.mnowTime(), 0);
    loop.advance(5);
    EXPECT_EQ(counter.mnowTime(), 0);

    counter.createTimerWithTime();
    loop.runUntilIdle();
    EXPECT_EQ(counter.mnowTime(), 1);  // the first tick comes at once
    loop.advance(3);
    EXPECT_EQ(counter.mnowTime(), 4);

    loop.advance(0.5);
    counter.createTimerWithTime();  // a restart ticks at once and keeps the count
    loop.runUntilIdle();
    EXPECT_EQ(counter.mnowTime(), 5);
    loop.advance(0.9);
    EXPECT_EQ(counter.mnowTime(), 5);
    loop.advance(0.1);
    EXPECT_EQ(counter.mnowTime(), 6);
    loop.advance(10);
    EXPECT_EQ(counter.mnowTime(), 16);
}

}  // namespace
}  // namespace gameservice_test
