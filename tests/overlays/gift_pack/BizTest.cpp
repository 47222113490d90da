// The gift order service over the real operator client and the fake operator server on loopback;
// the channel SDK's payment is the recording stand-in the shell's tests use.

#include "overlays/gift_pack/Biz.h"

#include "oskit/foundation/ValueJson.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "shell/qy_sdk/PreservationData.h"
#include "tests/shell/qy_sdk/GameServiceFixture.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;

// Tests the gift order service (`Biz`) against the fake operator server: `order` runs
// `doGiftorider`, waits until the service logs that the order ended, and returns what the success
// callback got. `failures` keeps every failure callback's value for the whole test. For each test
// the shared `Biz` is pointed at a recording channel, so payments that reach the channel can be
// counted. The tests check the body the server receives, which reply codes count as success, which
// replies get paid and at what amount, and what the request bodies encode to when nothing is
// stored.
class BizTest : public OperatorServerTest {
protected:
    void SetUp() override {
        OperatorServerTest::SetUp();
        // When the base setup failed fatally the channel is not installed, and the shared service
        // keeps whatever it had.
        if (HasFatalFailure()) {
            return;
        }
        // `Biz` is one shared instance, so the channel set here stays in force until `TearDown`
        // clears it.
        Biz::sharedInstance().setChannel(&channel);
    }
    void TearDown() override {
        // Cleared before the base teardown so that the shared service holds no pointer to this
        // fixture's channel once the test ends.
        Biz::sharedInstance().setChannel(nullptr);
        OperatorServerTest::TearDown();
    }

    // Orders and waits for the request to be answered; the replies the success callback got.
    std::vector<Value> order(const Value& activity, const Value& goods, const Value& amount,
                             const std::string& subids, bool pay = false) {
        std::vector<Value> replies;
        // The count before the call lets `order` run several times in one test: it waits for one
        // more ended order than before, not for any.
        const std::size_t before = answered();
        // `failures` grows over the whole test, so only the entries past this count belong to this
        // call.
        const std::size_t failedBefore = failures.size();
        Biz::sharedInstance().doGiftorider(
            activity, goods, amount, subids, nullptr,
            [&](const Value& reply) {
                replies.push_back(reply);
                // With `pay`, the reply is paid at once from inside the success callback, so a
                // payment reaches the channel only for a reply the service reported as a success.
                if (pay) {
                    Biz::sharedInstance().giftPay(reply);
                }
            },
            [&](const Value& reply) { failures.push_back(reply); });
        // If the wait times out, the test fails here, but the replies gathered so far are still
        // returned.
        EXPECT_TRUE(runUntil([&] { return answered() > before; }));
        // `replies` is local and `failures` is shared, so this sums this call's outcomes: a
        // success gives 1 + (n - n) = 1, and a failure gives 0 + (n + 1 - n) = 1.
        EXPECT_EQ(replies.size() + failures.size() - failedBefore, 1u) << "exactly one of the callbacks, once";
        return replies;
    }

    // The orders the service has heard the end of (it logs each reply and failure).
    std::size_t answered() {
        std::size_t lines = 0;
        for (const std::string& line : logLines()) {
            // Either line marks the end of one order, whichever callback it led to.
            lines += line.find("orderGift reply") != std::string::npos ||
                     line.find("orderGift failed") != std::string::npos;
        }
        return lines;
    }

    gameservice_test::RecordingChannel channel;
    // What the failure callbacks got.
    std::vector<Value> failures;
};

// Only the six role and server values stored below can reach the body; fields that were never
// stored must be missing from it, not sent empty.
TEST_F(BizTest, TheOrderCarriesItsFifteenKeysAndLeavesUnstoredRoleFieldsOut) {
    PreservationData::saveNSStringValueWith("100777", PreservationData::kUid);
    PreservationData::saveNSStringValueWith("s1", PreservationData::kServerId);
    PreservationData::saveNSStringValueWith("One", PreservationData::kServerName);
    PreservationData::saveNSStringValueWith("r9", PreservationData::kRoleId);
    PreservationData::saveNSStringValueWith("Wang", PreservationData::kRoleName);
    PreservationData::saveNSStringValueWith(12, PreservationData::kRoleLevel);
    // Balance, VIP level and party name were never reported.

    order(7, "g1", "6.50", "");
    order(Value("8"), 2001, "30", "[11,12,13]");
    // The two orders run one after the other, because `order` waits for each to end, so index 0 is
    // the first order.
    const auto sent = server.received(FakeOperatorServer::kOrderGift);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].signatureValid);
    EXPECT_EQ(sent[0].bodyJson, Value::dictionary({{"chl_uid", "100777"},
                                                   {"activityid", 7},
                                                   {"paytype", 0},
                                                   {"server_id", "s1"},
                                                   {"server_name", "One"},
                                                   {"role_id", "r9"},
                                                   {"role_name", "Wang"},
                                                   {"role_level", 12},
                                                   {"cp_orderid", 1661409166119LL},
                                                   {"goods_id", "g1"},
                                                   {"subids", ""},
                                                   {"amount", "6.50"}}));
    // Values go out as the caller gave them; the game order id is the same in every order.
    EXPECT_EQ(sent[1].bodyJson["activityid"], Value("8"));
    EXPECT_EQ(sent[1].bodyJson["goods_id"], Value(2001));
    EXPECT_EQ(sent[1].bodyJson["subids"], Value("[11,12,13]"));
    // Both orders carry the same `cp_orderid` (1661409166119), because the expected bodies fix it.
    EXPECT_EQ(sent[1].bodyJson["cp_orderid"], sent[0].bodyJson["cp_orderid"]);
}

TEST_F(BizTest, OnlyACodeWhoseTextIsOneIsASuccess) {
    // Of these codes, 1, "1" and 1.0 count as success, while "01", "1.0", 0 and "-1" count as
    // refusals, although each reply is otherwise a normal order reply.
    const struct {
        Value code;
        bool success;
    } cases[] = {{1, true},      {"1", true}, {1.0, true},  {"01", false},
                 {"1.0", false}, {0, false},  {"-1", false}};
    for (const auto& c : cases) {
        server.replyWith(FakeOperatorServer::kOrderGift, [&](const FakeOperatorServer::Received& received) {
            Value reply = FakeOperatorServer::orderGiftReply(received.bodyJson, "GF1");
            reply.set("code", c.code);
            return tavix::test::valueReply(reply);
        });
        EXPECT_EQ(order(1, "g1", "6.00", "").size(), c.success ? 1u : 0u) << c.code.description();
        if (!c.success) {
            ASSERT_FALSE(failures.empty());
            // A refusal hands the whole reply to the failure callback; its `msg` is whatever the
            // fake's order reply carried, so a caller can show that message.
            EXPECT_EQ(failures.back()["msg"], Value("success")) << "the refusal itself, for its message";
        }
    }
    // No usable reply at all: the failure callback gets a null value.
    server.closeConnection(FakeOperatorServer::kOrderGift);
    EXPECT_TRUE(order(1, "g1", "6.00", "").empty());
    ASSERT_FALSE(failures.empty());
    EXPECT_TRUE(failures.back().isNull());
    // No case asked for payment, and nothing reached the channel.
    EXPECT_TRUE(channel.payments.empty());
}

// The stored role name must lose to the one in the reply. Amounts are paid with two decimals: "30"
// is paid as "30.00" and the number 12.5 as "12.50".
TEST_F(BizTest, PaysTheCreatedOrdersExactAmountWithTheRoleOfTheReply) {
    PreservationData::saveNSStringValueWith("stored-role", PreservationData::kRoleName);
    const struct {
        Value amount;
        const char* paid;
    } cases[] = {{"6.50", "6.50"}, {"0.50", "0.50"}, {"30", "30.00"}, {12.5, "12.50"}};
    for (const auto& c : cases) {
        server.replyWith(FakeOperatorServer::kOrderGift, [](const FakeOperatorServer::Received& received) {
            Value body = received.bodyJson;
            body.set("role_name", "reply-role");
            return tavix::test::valueReply(FakeOperatorServer::orderGiftReply(body, "GF-42"));
        });
        // Cleared on each pass so that index 0 is this case's payment.
        channel.payments.clear();
        ASSERT_EQ(order(3, "g6", c.amount, "", true).size(), 1u);
        ASSERT_EQ(channel.payments.size(), 1u) << c.paid;
        const GameServicePayment& payment = channel.payments[0].payment;
        EXPECT_EQ(payment.amount.text(), c.paid);
        EXPECT_EQ(payment.gameOrderId, "GF-42");
        EXPECT_EQ(payment.goodsId, Value("g6"));
        EXPECT_EQ(payment.productName, Value("Gift pack g6"));
        EXPECT_EQ(payment.count, 1);
        // The role given to the channel takes its name from the reply's `role_name`, not from what
        // was stored.
        EXPECT_EQ(channel.payments[0].role.roleName, Value("reply-role"));
    }
}

TEST_F(BizTest, AnOrderTheServerChangedIsNeitherReportedNorPaid) {
    // Each reply rewrites the goods and amount that were asked for. "6.5" matches the "6.50" that
    // was asked and is reported, while other goods or a different amount are not. Free packs are
    // reported whatever their amount.
    const struct {
        const char* goods;
        Value amount;
        const char* isFree;
        bool reported;
    } cases[] = {{"g1", "0.01", "0", false},
                 {"g2", "6.50", "0", false},
                 {"g1", "6.5", "0", true},
                 // A free pack is claimed, not paid: its amount is not compared, and a caller that
                 // pays whatever comes back pays nothing for it.
                 {"g1", "0", "1", true},
                 {"g1", "999", "1", true}};
    for (const auto& c : cases) {
        server.replyWith(FakeOperatorServer::kOrderGift, [&](const FakeOperatorServer::Received& received) {
            Value body = received.bodyJson;
            body.set("goods_id", c.goods);
            body.set("amount", c.amount);
            return tavix::test::valueReply(FakeOperatorServer::orderGiftReply(body, "GF7", c.isFree));
        });
        // Zero replies means the success callback never ran, so nothing was paid for that case
        // either.
        EXPECT_EQ(order(1, "g1", "6.50", "", true).size(), c.reported ? 1u : 0u)
            << c.goods << " " << c.amount.description();
    }
    // Only the order that agrees, and is not free, is paid, at the amount asked.
    ASSERT_EQ(channel.payments.size(), 1u);
    // Of the five cases only "6.5" was both matching and not free; it is paid at the "6.50" the
    // caller asked, not at the reply's text.
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "6.50");
}

// An order reply whose data members are not of their types is no order: the caller hears of a
// failure (as for no usable reply) and nothing is paid.
TEST_F(BizTest, AnOrderWithAMemberOfTheWrongTypeFailsAndIsNeverPaid) {
    // Each case gives one member of the reply's `data` a type it should not have, and leaves the
    // rest of a valid order reply unchanged.
    const struct {
        const char* name;
        const char* key;
        Value value;
    } cases[] = {
        {"goods name a list", "goods_name", Value::array({"Gift"})},
        {"amount an object", "amount", Value::dictionary({{"yuan", 6}})},
        {"free flag a list", "is_free", Value::array({"1"})},
        {"order id an object", "orderid", Value::dictionary({{"id", "GF1"}})},
        {"role name a list", "role_name", Value::array({"Wang"})},
        {"extra a boolean", "extra", Value(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.replyWith(FakeOperatorServer::kOrderGift, [&](const FakeOperatorServer::Received& received) {
            Value reply = FakeOperatorServer::orderGiftReply(received.bodyJson, "GF1");
            Value data = reply["data"];
            data.set(c.key, c.value);
            reply.set("data", data);
            return tavix::test::valueReply(reply);
        });
        EXPECT_TRUE(order(1, "g1", "6.00", "", true).empty());
        ASSERT_FALSE(failures.empty());
        EXPECT_TRUE(failures.back().isNull());
    }
    // A `data` that is an empty list instead of an object fails in the same way.
    server.replyWith(FakeOperatorServer::kOrderGift, [](const FakeOperatorServer::Received&) {
        return tavix::test::valueReply(
            Value::dictionary({{"code", 1}, {"msg", "ok"}, {"data", Value::array({})}}));
    });
    EXPECT_TRUE(order(1, "g1", "6.00", "", true).empty());
    // `channel.payments` is never cleared in this test, so this covers every case above.
    EXPECT_TRUE(channel.payments.empty());
}

TEST_F(BizTest, AnAmountThatIsNotMoneyIsNeverPaid) {
    // `giftPay` is called directly with each amount: zero, a negative amount, three decimals, text
    // that is not a number and an empty value all give -1.
    for (const Value& amount : {Value("0"), Value("-6"), Value("6.005"), Value("abc"), Value()}) {
        const Value reply = FakeOperatorServer::orderGiftReply(
            Value::dictionary({{"goods_id", "g1"}, {"amount", amount}}), "GF9");
        EXPECT_EQ(Biz::sharedInstance().giftPay(reply), -1) << amount.description();
    }
    // Nor is an order without an id its payment's result could be known by.
    for (const Value& orderId : {Value(), Value::null(), Value(""), Value(true), Value(6.5), Value::array({"GF9"}),
                                 Value::dictionary({{"id", "GF9"}})}) {
        // Each pass builds a valid reply with amount "6.50" and then swaps in one bad order id:
        // missing, null, empty text, a boolean, a number, a list or an object.
        Value reply = FakeOperatorServer::orderGiftReply(
            Value::dictionary({{"goods_id", "g1"}, {"amount", "6.50"}}), "GF9");
        Value data = reply["data"];
        data.set("orderid", orderId);
        reply.set("data", data);
        EXPECT_EQ(Biz::sharedInstance().giftPay(reply), -1) << orderId.description();
    }
    // None of the direct `giftPay` calls above reached the channel.
    EXPECT_TRUE(channel.payments.empty());
}

// Before a role is reported nothing is stored: every body holds only its own values and still
// encodes whole.
TEST_F(BizTest, BodiesBeforeAnythingIsStoredHoldOnlyTheirOwnValues) {
    // Nothing was saved to `PreservationData` in this test, so these bodies show only what each
    // builder adds itself.
    const struct {
        const char* name;
        Value body;
        const char* json;
    } cases[] = {
        {"order", Biz::orderBody(7, Value(), "6.50", ""),
         R"({"activityid":7,"paytype":0,"cp_orderid":1661409166119,"subids":"","amount":"6.50"})"},
        {"claim", GiftRequests::claimBody(7), R"({"activityid":"7"})"},
        {"free gift", GiftRequests::freeGiftBody(2), R"({"acttype":2})"},
        {"tab", GiftRequests::tabBody(10), R"({"acttype":10})"},
    };
    for (const auto& c : cases) {
        // The whole JSON text is compared, so key order and number forms are checked too:
        // `claimBody` sends its activity id as the string "7", and `tabBody` sends its type as a
        // number.
        EXPECT_EQ(oskit::jsonFromValue(c.body), std::optional<std::string>(c.json)) << c.name;
    }
}

}  // namespace
