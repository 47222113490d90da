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
