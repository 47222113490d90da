#include "tests/shell/qy_sdk/GameServiceFixture.h"

namespace gameservice_test {
namespace {

using StatisticsSDKAPIOrders = GameServiceTest;

Value order(const char* cpOrderid) {
    return Value::dictionary({{"chl_uid", "from-the-game"},
                              {"cp_orderid", cpOrderid},
                              {"amount", "6.50"},
                              {"goods_id", "g1"},
                              {"goods_name", "Gem Pack"}});
}

Value createdData(Value orderid, Value amount) {
    return Value::dictionary({{"orderid", orderid},
                              {"amount", amount},
                              {"extra", "cp-x"},
                              {"goods_id", "g1"},
                              {"goods_name", "Gem Pack"},
                              {"server_name", "S 1"},
                              {"role_name", "Old Wang"},
                              {"server_id", 1},
                              {"role_id", "r9"},
                              {"role_balance", "0"},
                              {"vip_level", 3},
                              {"role_level", "40"},
                              {"party_name", ""}});
}

Value recharge(int error, Value orderId, Value cpOrderId) {
    return Value::dictionary({{"error", error}, {"orderId", orderId}, {"cpOrderId", cpOrderId}});
}

TEST_F(StatisticsSDKAPIOrders, OrderGoesOutWithTheChannelUserAndItsOwnFields) {
    client->doCreateOrderNo(order("cp-1"));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].path, "/v1/order/createOrder?");
    Value expected = order("cp-1");
    expected.set("chl_uid", "chl-user-7");
    EXPECT_EQ(server.requests[0].body, expected);
    EXPECT_EQ(client->cp_orderid(), Value("cp-1"));

    client->doCreateOrderNo(Value("not an order"));
    EXPECT_EQ(server.requests.size(), 1u);
}

TEST_F(StatisticsSDKAPIOrders, CreatedOrderGoesToTheChannelsPaymentWithItsFraction) {
    struct Case {
        const char* name;
        Value code;
        Value amount;
        int channelType;
        double paidAmount;
        const char* goodsId;
        const char* kept;
    };
    const Case cases[] = {
        {"text code, text amount", "1", "6.50", 1, 6.5, "g1", "6.50"},
        {"number code, number amount", 1, 6.99, 1, 6.99, "g1", "6.99"},
        {"whole amount", "1", 6, 1, 6.0, "g1", "6"},
        {"channel 9999 takes a fixed goods id", "1", "30.00", 9999, 30.0, "productlist.name", "30.00"},
    };
    for (const Case& c : cases) {
        GameServiceWorld world;
        world.channel.type = c.channelType;
        world.client->doCreateOrderNo(order("cp-1"));
        world.server.reply(ScriptedOperator::replyOf(c.code, "ok", createdData(80123, c.amount)));
        ASSERT_EQ(world.channel.payments.size(), 1u) << c.name;
        const auto& [payment, role] = world.channel.payments[0];
        EXPECT_DOUBLE_EQ(payment.amount, c.paidAmount) << c.name;
        EXPECT_EQ(payment.goodsId, Value(c.goodsId)) << c.name;
        EXPECT_EQ(payment.productName, Value("Gem Pack")) << c.name;
        EXPECT_EQ(payment.gameOrderId, "80123") << c.name;
        EXPECT_EQ(payment.count, 1) << c.name;
        EXPECT_EQ(payment.extra, "cp-x") << c.name;
        EXPECT_EQ(payment.callbackUrl, "") << c.name;
        EXPECT_EQ(role.roleName, Value("Old Wang")) << c.name;
        EXPECT_EQ(role.serverId, Value(1)) << c.name;
        EXPECT_EQ(role.vipLevel, Value(3)) << c.name;
        EXPECT_EQ(world.client->aoutom(), Value(c.kept)) << c.name;
        EXPECT_TRUE(world.heard("creatOrderCallBack").empty()) << c.name;
    }
}

TEST_F(StatisticsSDKAPIOrders, RefusedOrInvalidOrdersReadAsFailedAndPayNothing) {
    struct Case {
        const char* name;
        Value reply;
        Value serverCode;
    };
    const Case cases[] = {
        {"text code 0", ScriptedOperator::replyOf("0", "sold out"), "0"},
        {"number code 2", ScriptedOperator::replyOf(2, "closed"), 2},
        {"code 01", ScriptedOperator::replyOf("01", "odd"), "01"},
        {"success without an order id",
         ScriptedOperator::replyOf("1", "ok", Value::dictionary({{"amount", 6}})), "1"},
        {"success with a negative amount", ScriptedOperator::replyOf("1", "ok", createdData(5, -6)), "1"},
    };
    for (const Case& c : cases) {
        GameServiceWorld world;
        world.client->doCreateOrderNo(order("cp-1"));
        world.server.reply(c.reply);
        EXPECT_TRUE(world.channel.payments.empty()) << c.name;
        ASSERT_EQ(world.heard("creatOrderCallBack").size(), 1u) << c.name;
        const Value& posted = world.heard("creatOrderCallBack")[0];
        EXPECT_TRUE(OrderCallBackInfo::isFailure(posted)) << c.name;
        EXPECT_EQ(posted["server_code"], c.serverCode) << c.name;
    }
}

TEST_F(StatisticsSDKAPIOrders, APaymentTheChannelDoesNotStartIsReportedNotPaid) {
    channel.payAnswer = -1;
    client->doCreateOrderNo(order("cp-1"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(80123, "6.50")));
    ASSERT_EQ(heard("creatOrderCallBack").size(), 1u);
    EXPECT_EQ(heard("creatOrderCallBack")[0],
              Value::dictionary({{"cpOrderID", "80123"}, {"amount", "6.50"}, {"code", 1}}));
}

TEST_F(StatisticsSDKAPIOrders, PaymentResultsByErrorValue) {
    struct Case {
        const char* name;
        int error;
        Value expected;  // Absent: nothing posted
    };
    const Case cases[] = {
        {"paid", 0,
         Value::dictionary({{"orderID", "ch-1"},
                            {"cpOrderID", 80123},
                            {"amount", "6.50"},
                            {"code", 0},
                            {"cp_orderid", "cp-1"}})},
        {"cancelled", -400,
         Value::dictionary({{"orderID", "ch-1"}, {"cpOrderID", 80123}, {"amount", "6.50"}, {"code", 1}})},
        {"failed", -401,
         Value::dictionary({{"orderID", "ch-1"}, {"cpOrderID", 80123}, {"amount", "6.50"}, {"code", 1}})},
        {"other error", -1, Value()},
        {"other positive error", 3, Value()},
    };
    for (const Case& c : cases) {
        GameServiceWorld world;
        world.start();
        world.client->doCreateOrderNo(order("cp-1"));
        world.server.reply(ScriptedOperator::replyOf("1", "ok", createdData(80123, "6.50")));
        world.channelPosts("ChannelSDKRechargeNotification", recharge(c.error, "ch-1", 80123));
        if (c.expected.isAbsent()) {
            EXPECT_TRUE(world.heard("creatOrderCallBack").empty()) << c.name;
            continue;
        }
        ASSERT_EQ(world.heard("creatOrderCallBack").size(), 1u) << c.name;
        EXPECT_EQ(world.heard("creatOrderCallBack")[0], c.expected) << c.name;
    }
}

TEST_F(StatisticsSDKAPIOrders, EachResultCarriesItsOwnOrdersAmount) {
    start();
    client->doCreateOrderNo(order("cp-1"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(801, "6.00")));
    client->doCreateOrderNo(order("cp-2"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(802, "30.00")));

    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-1", "801"));
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-2", "802"));
    // A payment the client did not create (an overlay's own) reports the last order's values.
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-3", "ov-1"));
    const auto& posted = heard("creatOrderCallBack");
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0]["amount"], Value("6.00"));
    EXPECT_EQ(posted[0]["cp_orderid"], Value("cp-1"));
    EXPECT_EQ(posted[1]["amount"], Value("30.00"));
    EXPECT_EQ(posted[1]["cp_orderid"], Value("cp-2"));
    EXPECT_EQ(posted[2]["amount"], Value("30.00"));
    EXPECT_EQ(posted[2]["cp_orderid"], Value("cp-2"));
}

TEST_F(StatisticsSDKAPIOrders, ResultBeforeAnyOrderHasNoAmountAndNoGameOrder) {
    start();
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-9", "ov-9"));
    channelPosts("ChannelSDKRechargeNotification", recharge(-400, "ch-9", "ov-9"));
    const auto& posted = heard("creatOrderCallBack");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], Value::dictionary({{"orderID", "ch-9"}, {"cpOrderID", "ov-9"}, {"code", 0}}));
    EXPECT_EQ(posted[1], Value::dictionary({{"orderID", "ch-9"}, {"cpOrderID", "ov-9"}, {"code", 1}}));
}

}  // namespace
}  // namespace gameservice_test
