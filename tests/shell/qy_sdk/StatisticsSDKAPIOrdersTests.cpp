/*
 * Drives the client's order flow end to end through the fixture. doCreateOrderNo checks the game's
 * order and sends it to "/v1/order/createOrder?". The scripted server's reply then either starts
 * one channel payment or ends the order with a failure, and ChannelSDKRechargeNotification posts
 * from the channel turn into "creatOrderCallBack" results. The client keeps one open order at a
 * time and remembers orders that already had their result, so tests check both what is posted and
 * whether hasOpenOrder still holds. Table tests build a fresh GameServiceWorld per case because an
 * order left open by one case would make the next one busy, and tests that post channel notices
 * call start() first.
 */
#include "tests/shell/qy_sdk/GameServiceFixture.h"

namespace gameservice_test {
namespace {

// Gives the two tests that begin from an already-ended order one shared setup; the other tests use
// GameServiceTest as it is.
class StatisticsSDKAPIOrders : public GameServiceTest {
protected:
    // Starts, then creates order "cp-1" of 6.00 as 801 and cancels its payment; the results posted.
    const std::vector<Value>& firstOrderCancelled();
};

// Builds the game's order request. The chl_uid it carries is not what goes out, since the first
// test expects the channel's user "chl-user-7" in its place. The default "6.50" matches the amount
// most createdData replies echo, which a created order must match.
Value order(const char* cpOrderid, Value amount = "6.50") {
    return Value::dictionary({{"chl_uid", "from-the-game"},
                              {"cp_orderid", cpOrderid},
                              {"amount", amount},
                              {"goods_id", "g1"},
                              {"goods_name", "Gem Pack"}});
}

// Builds the data of a created order as the server answers it. orderid becomes the payment's game
// order id as text (80123 gives "80123"), and extra reaches the payment unchanged. amount is
// checked against the ordered amount, so a reply of "650.00" to an order of "6.50" is refused.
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

// Takes the dictionary by value, so each case changes its own copy and the shared reply data stays
// whole for the other cases.
Value with(Value data, const char* key, Value value) {
    data.set(key, std::move(value));
    return data;
}

// Builds a channel payment notice; cpOrderId is matched against the server's order id (801,
// 80123), not the game's cp_orderid. error 0 reads as paid, -400 as cancelled and -401 as not
// started; the other numbers tried post nothing.
Value recharge(int error, Value orderId, Value cpOrderId) {
    return Value::dictionary({{"error", error}, {"orderId", orderId}, {"cpOrderId", cpOrderId}});
}

// Returns the fixture's live list of posted results, so callers keep the reference and watch it
// grow with later notices. The notice names the order as text "801" while the server created it as
// number 801; the tests below show both readings name the same order.
const std::vector<Value>& StatisticsSDKAPIOrders::firstOrderCancelled() {
    start();
    client->doCreateOrderNo(order("cp-1", "6.00"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(801, "6.00")));
    channelPosts("ChannelSDKRechargeNotification", recharge(-400, "ch-1", "801"));
    return heard("creatOrderCallBack");
}

// Before any reply the request has gone out once, with the game's fields and chl_uid swapped for
// the channel's user, and the order already counts as open; that open order is what makes a second
// one busy.
TEST_F(StatisticsSDKAPIOrders, OrderGoesOutWithTheChannelUserAndItsOwnFields) {
    client->doCreateOrderNo(order("cp-1"));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].path, "/v1/order/createOrder?");
    Value expected = order("cp-1");
    expected.set("chl_uid", "chl-user-7");
    EXPECT_EQ(server.requests[0].body, expected);
    EXPECT_EQ(client->cp_orderid(), Value("cp-1"));
    EXPECT_TRUE(client->hasOpenOrder());
}

// The refused amounts are zero, texts that are no plain decimal (a sign, blanks, a comma, a dot
// without digits on one side), more than two decimals, too large values such as 100000000.01 and
// 1e308, and values that are no text or number. Each is tried in its own world so the failure
// count starts at zero.
TEST_F(StatisticsSDKAPIOrders, AnAmountThatIsNotMoneyIsRefusedBeforeAnyRequest) {
    const Value amounts[] = {"0",
                             "0.00",
                             "NaN",
                             "abc",
                             "1e308",
                             "-6",
                             "6.005",
                             "100000000.01",
                             " 6",
                             "6.",
                             ".5",
                             "+6",
                             "6,00",
                             "",
                             1e308,
                             -1,
                             0,
                             6.005,
                             true,
                             Value(),
                             Value::array({}),
                             Value::dictionary({})};
    for (const Value& amount : amounts) {
        GameServiceWorld world;
        world.client->doCreateOrderNo(order("cp-1", amount));
        EXPECT_TRUE(world.server.requests.empty()) << amount.description();
        ASSERT_EQ(world.heard("creatOrderCallBack").size(), 1u) << amount.description();
        // The failure names the game's cp_orderid with code 1 and kBadAmount, so the game can tell
        // which order was refused, and no open order is left behind.
        EXPECT_EQ(
            world.heard("creatOrderCallBack")[0],
            Value::dictionary({{"code", 1}, {"msg", OrderCallBackInfo::kBadAmount}, {"cp_orderid", "cp-1"}}));
        EXPECT_FALSE(world.client->hasOpenOrder());
    }
    // Not an order at all: still one failure.
    client->doCreateOrderNo(Value("not an order"));
    // This runs in the fixture's own world, which nothing above touched, so one failure with no
    // request is the whole count.
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(heard("creatOrderCallBack").size(), 1u);
}

// Each case orders one amount and has the server echo it in another form. The payment's cents show
// the amount is read exactly as decimal text: "16777217.01" gives 1677721701 cents, which a float
// cannot hold. aoutom keeps the server's amount as text, so 6.99 becomes "6.99" and "30" stays
// "30".
TEST_F(StatisticsSDKAPIOrders, CreatedOrderGoesToTheChannelsPaymentWithItsExactAmount) {
    struct Case {
        const char* name;
        Value code;
        Value ordered;
        Value created;
        int channelType;
        std::int64_t cents;
        const char* goodsId;
        const char* kept;
    };
    const Case cases[] = {
        {"text code, text amount", "1", "6.50", "6.50", 1, 650, "g1", "6.50"},
        {"number code, number amount", 1, "6.99", 6.99, 1, 699, "g1", "6.99"},
        {"whole amount", "1", 6, "6.00", 1, 600, "g1", "6.00"},
        {"beyond single precision", "1", "16777217.01", "16777217.01", 1, 1677721701, "g1", "16777217.01"},
        {"channel 9999 takes a fixed goods id", "1", "30.00", "30", 9999, 3000, "productlist.name", "30"},
    };
    for (const Case& c : cases) {
        GameServiceWorld world;
        // Channel type 9999 swaps the order's goods_id for the fixed "productlist.name"; the other
        // cases use type 1.
        world.channel.type = c.channelType;
        world.client->doCreateOrderNo(order("cp-1", c.ordered));
        world.server.reply(ScriptedOperator::replyOf(c.code, "ok", createdData(80123, c.created)));
        ASSERT_EQ(world.channel.payments.size(), 1u) << c.name;
        // Each recorded payment is a pair of the payment request and the role it was made for; the
        // role fields come from the server's created data.
        const auto& [payment, role] = world.channel.payments[0];
        EXPECT_EQ(payment.amount.cents(), c.cents) << c.name;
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
        // A started payment posts nothing yet: the order's result waits for the channel's notice.
        EXPECT_TRUE(world.heard("creatOrderCallBack").empty()) << c.name;
    }
}

// A transport failure posts kRequestFailed. A refused code posts the server's own msg and echoes
// the code as server_code; "01" is refused although it reads as 1 as a number. An accepted code
// with unusable data posts kBadReply: no dictionary, an order id that is missing, empty or no text
// or number, an amount that is not money or not the ordered one, or a goods name that is a list.
TEST_F(StatisticsSDKAPIOrders, AFailedRefusedOrMismatchingReplyEndsTheOrderOnceAndPaysNothing) {
    struct Case {
        const char* name;
        Value reply;  // Absent: the request fails
        const char* msg;
        Value serverCode;
    };
    const Value data = createdData(80123, "6.50");
    const Case cases[] = {
        {"transport failure", Value(), OrderCallBackInfo::kRequestFailed, Value()},
        {"text code 0", ScriptedOperator::replyOf("0", "sold out"), "sold out", "0"},
        {"number code 2", ScriptedOperator::replyOf(2, "closed"), "closed", 2},
        {"code 01", ScriptedOperator::replyOf("01", "odd"), "odd", "01"},
        {"no data", ScriptedOperator::replyOf("1", "ok", Value()), OrderCallBackInfo::kBadReply, Value()},
        {"data a list", ScriptedOperator::replyOf("1", "ok", Value::array({data})),
         OrderCallBackInfo::kBadReply, Value()},
        {"no order id", ScriptedOperator::replyOf("1", "ok", with(data, "orderid", Value())),
         OrderCallBackInfo::kBadReply, Value()},
        {"order id a dictionary",
         ScriptedOperator::replyOf("1", "ok", with(data, "orderid", Value::dictionary({{"id", 1}}))),
         OrderCallBackInfo::kBadReply, Value()},
        {"order id empty", ScriptedOperator::replyOf("1", "ok", with(data, "orderid", "")),
         OrderCallBackInfo::kBadReply, Value()},
        {"amount a hundred times the order's",
         ScriptedOperator::replyOf("1", "ok", with(data, "amount", "650.00")), OrderCallBackInfo::kBadReply,
         Value()},
        {"amount 0", ScriptedOperator::replyOf("1", "ok", with(data, "amount", "0")),
         OrderCallBackInfo::kBadReply, Value()},
        {"amount abc", ScriptedOperator::replyOf("1", "ok", with(data, "amount", "abc")),
         OrderCallBackInfo::kBadReply, Value()},
        {"amount negative", ScriptedOperator::replyOf("1", "ok", with(data, "amount", -6.5)),
         OrderCallBackInfo::kBadReply, Value()},
        {"amount missing", ScriptedOperator::replyOf("1", "ok", with(data, "amount", Value())),
         OrderCallBackInfo::kBadReply, Value()},
        {"goods name a list",
         ScriptedOperator::replyOf("1", "ok", with(data, "goods_name", Value::array({}))),
         OrderCallBackInfo::kBadReply, Value()},
    };
    for (const Case& c : cases) {
        GameServiceWorld world;
        world.client->doCreateOrderNo(order("cp-1"));
        if (c.reply.isAbsent()) {
            world.server.fail("connection reset");
        } else {
            world.server.reply(c.reply);
        }
        EXPECT_TRUE(world.channel.payments.empty()) << c.name;
        ASSERT_EQ(world.heard("creatOrderCallBack").size(), 1u) << c.name;
        const Value& posted = world.heard("creatOrderCallBack")[0];
        EXPECT_TRUE(OrderCallBackInfo::isFailure(posted)) << c.name;
        EXPECT_EQ(posted["msg"], Value(c.msg)) << c.name;
        EXPECT_EQ(posted["cp_orderid"], Value("cp-1")) << c.name;
        EXPECT_EQ(posted["server_code"], c.serverCode) << c.name;
        EXPECT_FALSE(world.client->hasOpenOrder()) << c.name;
        // A second answer of the same request changes nothing.
        world.server.reply(ScriptedOperator::replyOf("1", "ok", data));
        EXPECT_TRUE(world.channel.payments.empty()) << c.name;
        EXPECT_EQ(world.heard("creatOrderCallBack").size(), 1u) << c.name;
    }
}

// payAnswer -1 makes the channel refuse to start the payment. The client then ends the order
// itself with kNotStarted, naming the server's order id as text "80123" and the created amount.
TEST_F(StatisticsSDKAPIOrders, APaymentTheChannelDoesNotStartIsReportedNotPaid) {
    channel.payAnswer = -1;
    client->doCreateOrderNo(order("cp-1"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(80123, "6.50")));
    ASSERT_EQ(heard("creatOrderCallBack").size(), 1u);
    EXPECT_EQ(heard("creatOrderCallBack")[0], Value::dictionary({{"cpOrderID", "80123"},
                                                                 {"amount", "6.50"},
                                                                 {"msg", OrderCallBackInfo::kNotStarted},
                                                                 {"code", 1},
                                                                 {"cp_orderid", "cp-1"}}));
    EXPECT_FALSE(client->hasOpenOrder());
}

// Every case opens the same order 80123 for "6.50" and then sends one notice. Posted records echo
// the notice's orderId and cpOrderId as they came (the number 80123 here, unlike the text id of a
// payment that never started). They take amount from the open order and add the game's cp_orderid;
// -401 also names kNotStarted.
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
         Value::dictionary({{"orderID", "ch-1"},
                            {"cpOrderID", 80123},
                            {"amount", "6.50"},
                            {"code", 1},
                            {"cp_orderid", "cp-1"}})},
        {"not started", -401,
         Value::dictionary({{"orderID", "ch-1"},
                            {"cpOrderID", 80123},
                            {"amount", "6.50"},
                            {"msg", OrderCallBackInfo::kNotStarted},
                            {"code", 1},
                            {"cp_orderid", "cp-1"}})},
        {"other error", -1, Value()},
        {"other positive error", 3, Value()},
    };
    for (const Case& c : cases) {
        GameServiceWorld world;
        world.start();
        world.client->doCreateOrderNo(order("cp-1"));
        world.server.reply(ScriptedOperator::replyOf("1", "ok", createdData(80123, "6.50")));
        world.channelPosts("ChannelSDKRechargeNotification", recharge(c.error, "ch-1", 80123));
        // Errors other than 0, -400 and -401 leave the order open, waiting for a notice that does
        // end it.
        if (c.expected.isAbsent()) {
            EXPECT_TRUE(world.heard("creatOrderCallBack").empty()) << c.name;
            EXPECT_TRUE(world.client->hasOpenOrder()) << c.name;
            continue;
        }
        ASSERT_EQ(world.heard("creatOrderCallBack").size(), 1u) << c.name;
        EXPECT_EQ(world.heard("creatOrderCallBack")[0], c.expected) << c.name;
        EXPECT_FALSE(world.client->hasOpenOrder()) << c.name;
    }
}

// Only an error that is a whole number says how a payment ended: a result without one, or with a
// text, fraction, boolean or a number whose low bits read 0, is no payment and ends nothing.
TEST_F(StatisticsSDKAPIOrders, AResultWhoseErrorIsNoWholeNumberIsNoPayment) {
    const Value errors[] = {Value(),
                            Value("abc"),
                            Value(""),
                            Value(0.5),
                            Value(-400.5),
                            Value(false),
                            Value(std::int64_t{1} << 32),
                            Value::null(),
                            Value::array({0})};
    for (const Value& error : errors) {
        GameServiceWorld world;
        world.start();
        world.client->doCreateOrderNo(order("cp-1"));
        world.server.reply(ScriptedOperator::replyOf("1", "ok", createdData(80123, "6.50")));
        // Built without recharge so that error can be absent or of any kind.
        Value info = Value::dictionary({{"orderId", "ch-1"}, {"cpOrderId", 80123}});
        info.set("error", error);
        world.channelPosts("ChannelSDKRechargeNotification", info);
        EXPECT_TRUE(world.heard("creatOrderCallBack").empty()) << error.description();
        EXPECT_TRUE(world.client->hasOpenOrder()) << error.description();
        // The channel's real answer still ends the order.
        world.channelPosts("ChannelSDKRechargeNotification", recharge(-400, "ch-1", 80123));
        ASSERT_EQ(world.heard("creatOrderCallBack").size(), 1u) << error.description();
        EXPECT_EQ(world.heard("creatOrderCallBack")[0]["code"], Value(1)) << error.description();
    }
    // A decimal text of a whole number is read as that number.
    GameServiceWorld world;
    // Its own world for the one text that reads as a whole number: "0" counts as paid, code 0.
    world.start();
    world.client->doCreateOrderNo(order("cp-1"));
    world.server.reply(ScriptedOperator::replyOf("1", "ok", createdData(80123, "6.50")));
    world.channelPosts("ChannelSDKRechargeNotification",
                       Value::dictionary({{"error", "0"}, {"orderId", "ch-1"}, {"cpOrderId", 80123}}));
    ASSERT_EQ(world.heard("creatOrderCallBack").size(), 1u);
    EXPECT_EQ(world.heard("creatOrderCallBack")[0]["code"], Value(0));
}

// The first order holds the client from its request until its result; everything ordered meanwhile
// fails at once with kBusy.
TEST_F(StatisticsSDKAPIOrders, OneOrderAtATimeEachWithOneResult) {
    start();
    client->doCreateOrderNo(order("cp-1", "6.00"));
    // While the first is being created, and while its payment is open, others are refused at once.
    client->doCreateOrderNo(order("cp-2", "6.00"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(801, "6.00")));
    // The 2000 refused orders add 2000 failures and no requests: 1 + 2000 = 2001 posted, with one
    // request and one payment.
    for (int i = 0; i < 2000; ++i) {
        client->doCreateOrderNo(order("cp-burst", "6.00"));
    }
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(channel.payments.size(), 1u);
    const auto& posted = heard("creatOrderCallBack");
    ASSERT_EQ(posted.size(), 2001u);
    EXPECT_EQ(posted[0],
              Value::dictionary({{"code", 1}, {"msg", OrderCallBackInfo::kBusy}, {"cp_orderid", "cp-2"}}));
    EXPECT_EQ(posted[2000]["cp_orderid"], Value("cp-burst"));

    // The first order's paid notice is result 2002 and carries cp-1, not the last refused id.
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-1", "801"));
    ASSERT_EQ(posted.size(), 2002u);
    EXPECT_EQ(posted.back()["cp_orderid"], Value("cp-1"));
    EXPECT_EQ(posted.back()["code"], Value(0));

    // The next order goes out, and its result carries its own amount.
    client->doCreateOrderNo(order("cp-3", "30.00"));
    // The result carries "30.00" from this order, not the 6.00 of the order before.
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(803, "30.00")));
    channelPosts("ChannelSDKRechargeNotification", recharge(-400, "ch-3", "803"));
    EXPECT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(posted.back(), Value::dictionary({{"orderID", "ch-3"},
                                                {"cpOrderID", "803"},
                                                {"amount", "30.00"},
                                                {"code", 1},
                                                {"cp_orderid", "cp-3"}}));
}

// The game asking again to pay the order that is open (a second tap on its buy button) is the same
// order: it is not refused, since the game would then hear two results for it, a failure and the
// payment's; the open order's one result answers both.
TEST_F(StatisticsSDKAPIOrders, ARepeatedPayOfTheOpenOrderIsNoSecondOrderAndGetsNoResultOfItsOwn) {
    start();
    client->doCreateOrderNo(order("cp-1", "6.00"));
    // A repeat while the order is being created, and one while its payment is open, neither sends
    // nor posts.
    client->doCreateOrderNo(order("cp-1", "6.00"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(801, "6.00")));
    client->doCreateOrderNo(order("cp-1", "6.00"));
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(channel.payments.size(), 1u);
    EXPECT_TRUE(heard("creatOrderCallBack").empty());
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-1", "801"));
    ASSERT_EQ(heard("creatOrderCallBack").size(), 1u);
    EXPECT_EQ(heard("creatOrderCallBack")[0]["cp_orderid"], Value("cp-1"));
    EXPECT_EQ(heard("creatOrderCallBack")[0]["code"], Value(0));
    // Once it has its result, the same id may be paid again, as a new order.
    client->doCreateOrderNo(order("cp-1", "6.00"));
    // A second request shows the ended order no longer blocks its own id.
    EXPECT_EQ(server.requests.size(), 2u);
}

// After cp-1 was cancelled, a repeated cancel posts nothing, a paid notice posts one success, and
// a repeated paid notice posts nothing.
TEST_F(StatisticsSDKAPIOrders, ResultsAfterAnOrderEndedOrOfAnotherPayment) {
    const auto& posted = firstOrderCancelled();
    ASSERT_EQ(posted.size(), 1u);
    // A second failure of the ended order is not news; money taken after it is.
    channelPosts("ChannelSDKRechargeNotification", recharge(-400, "ch-1", "801"));
    EXPECT_EQ(posted.size(), 1u);
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-1", "801"));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1]["cp_orderid"], Value("cp-1"));
    EXPECT_EQ(posted[1]["code"], Value(0));
    // Once the game heard "paid", a repeated payment notice of that order is no news: the game
    // would hand out the goods again.
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-1", "801"));
    EXPECT_EQ(posted.size(), 2u);
    client->doCreateOrderNo(order("cp-2", "6.00"));
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData(802, "6.00")));
    // Once 802's first paid notice is posted, the later paid and cancel notices add nothing: three
    // posts in all.
    for (int error : {0, 0, -400, 0}) {
        channelPosts("ChannelSDKRechargeNotification", recharge(error, "ch-2", "802"));
    }
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[2]["cp_orderid"], Value("cp-2"));
    EXPECT_EQ(posted[2]["code"], Value(0));
    // A payment the client did not create (an overlay's own) names no game order.
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-3", "ov-1"));
    ASSERT_EQ(posted.size(), 4u);
    // The overlay's result has no cp_orderid yet carries amount "6.00", the last created order's;
    // the last test shows no amount when no order came before.
    EXPECT_EQ(posted[3], Value::dictionary(
                             {{"orderID", "ch-3"}, {"cpOrderID", "ov-1"}, {"amount", "6.00"}, {"code", 0}}));
}

// The server answering a new order with the id of one that already had its result: paying it
// would take a late notice of the earlier payment for this order's, so nothing is paid.
TEST_F(StatisticsSDKAPIOrders, AnOrderCreatedWithAnEarlierOrdersIdIsRefused) {
    const auto& posted = firstOrderCancelled();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(channel.payments.size(), 1u);

    client->doCreateOrderNo(order("cp-2", "6.00"));
    // The created id "801" as text equals the earlier number 801, so the reply is refused with
    // kBadReply and no second payment is made.
    server.reply(ScriptedOperator::replyOf("1", "ok", createdData("801", "6.00")));
    EXPECT_EQ(channel.payments.size(), 1u);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1]["cp_orderid"], Value("cp-2"));
    EXPECT_EQ(posted[1]["msg"], Value(OrderCallBackInfo::kBadReply));
    EXPECT_FALSE(client->hasOpenOrder());
    // The earlier payment coming through late is the earlier order's.
    channelPosts("ChannelSDKRechargeNotification", recharge(0, "ch-1", "801"));
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[2]["cp_orderid"], Value("cp-1"));
    EXPECT_EQ(posted[2]["code"], Value(0));
}

// With no order ever created, both notices are posted with only the channel's ids and the code, so
// the cancel after the paid one is still heard, unlike the repeated notices of a known order.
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
