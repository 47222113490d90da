// The demo's pavilion data as the operator server's handlers answer it, and its purchases as the
// demo's payment centre pays them.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tests/tools/tavix-demo-servers/DemoShopPaymentFixture.h"
#include "tools/tavix-demo-servers/DemoGiftPacks.h"
#include "tools/tavix-demo-servers/DemoOperator.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;

// The privilege `id` as the privilege list shows it (nothing for an unknown one).
Value privilegeOn(FakeOperatorServer& server, int id) {
    // Asks for the privilege tab (acttype 13) and scans its list for a matching activity_id.
    const Value list = answerOn(server, FakeOperatorServer::kPrivilegeActList,
                                Value::dictionary({{"acttype", 13}}))["data"]["list"];
    for (const Value& entry : list.array()) {
        if (entry["activity_id"].intValue() == id) {
            return entry["activity_info"];
        }
    }
    // An unknown id yields an empty Value, so the caller's field reads come from an empty value.
    return Value();
}

// gtest builds a new fixture for each test, so a claim made in one test never shows in another.
class DemoPavilionTest : public ::testing::Test {
protected:
    Value answer(const char* path, Value body) { return answerOn(server, path, std::move(body)); }

    FakeOperatorServer server;
    tavix::test::FakePlatformServer pictures;
    tavix::demo::DemoOperator demo{server, pictures};
};

TEST_F(DemoPavilionTest, ListsDetailsAndPrivilegesAsThePavilionReadsThem) {
    // The pavilion list under acttype 5 holds three activities with integer ids.
    const Value list = answer(FakeOperatorServer::kSourceActList, Value::dictionary({{"acttype", 5}}));
    ASSERT_EQ(list["data"]["list"].count(), 3u);
    EXPECT_TRUE(list["data"]["list"].array()[0]["activity_id"].isInteger());
    const std::time_t now = std::time(nullptr);
    int ended = 0;
    int ahead = 0;
    for (const Value& entry : list["data"]["list"].array()) {
        const Value detail = answer(FakeOperatorServer::kSourceActInfo,
                                    Value::dictionary({{"activity_id", entry["activity_id"]}}))["data"];
        // Each detail has four goods in all, split between rootlist and sublist.
        EXPECT_EQ(detail["rootlist"].count() + detail["sublist"].count(), 4u);
        // What the landscape detail shows: the intro, the draws claiming grants, the root goods' title.
        EXPECT_TRUE(detail["activity_intro"].isString());
        EXPECT_TRUE(detail["turntable_num"].isInteger());
        EXPECT_TRUE(detail["rootlist"].array()[0]["title"].isString());
        // The bools add as 0 or 1. ended counts activities already over. ahead counts those ending
        // more than a day away less 60 seconds, so an end set one day after the demo was built,
        // just before now was read, still counts.
        ended += detail["end_time"].integerValue() < now;
        ahead += detail["end_time"].integerValue() > now + 86400 - 60;
    }
    // Exactly one activity has ended, and at least one lies about a day or more ahead.
    EXPECT_EQ(ended, 1);
    EXPECT_GE(ahead, 1);
    const Value privileges =
        answer(FakeOperatorServer::kPrivilegeActList, Value::dictionary({{"acttype", 13}}))["data"]["list"];
    ASSERT_EQ(privileges.count(), 2u);
    // The two privileges must not share an end time.
    EXPECT_NE(privileges.array()[0]["activity_info"]["end_time"],
              privileges.array()[1]["activity_info"]["end_time"]);

    // A claim is remembered: the detail then reads bought and claimed.
    answer(FakeOperatorServer::kReceiveSourceGift, Value::dictionary({{"activityid", "8102"}}));
    // After the claim on 8102, its detail reads both bought and claimed.
    const Value claimed =
        answer(FakeOperatorServer::kSourceActInfo, Value::dictionary({{"activity_id", 8102}}))["data"];
    EXPECT_EQ(claimed["is_buy"].intValue(), 1);
    EXPECT_EQ(claimed["is_receive"].intValue(), 1);
}

TEST_F(DemoPavilionTest, GiftOrdersAreFreeForThePavilionsFreeActivityAndTheShopKeepsItsOwn) {
    const struct {
        const char* name;
        Value body;
        const char* isFree;
        // Compared with the reply's goods_name.
        const char* product;  // what the payment centre shows
    } cases[] = {
        {"pavilion, to pay",
         Value::dictionary({{"activityid", "8101"}, {"goods_id", "81011"}, {"amount", "6.000"}}), "0",
         "成长资源包"},
        {"pavilion, free",
         Value::dictionary({{"activityid", "8103"}, {"goods_id", "81031"}, {"amount", "0.500"}}), "1",
         "限时补给"},
        {"privilege", Value::dictionary({{"activityid", 8201}, {"goods_id", "82011"}, {"amount", "68.00"}}),
         "0", "白银赞助"},
        {"shop's free sponsorship",
         Value::dictionary(
             {{"activityid", "9"}, {"goods_id", tavix::demo::DemoGiftPacks::kSponsorGoods}, {"amount", "6"}}),
         "1", "赞助礼包"},
        {"shop's pack", Value::dictionary({{"activityid", "9"}, {"goods_id", "5001"}, {"amount", "6.50"}}),
         "0", "钻石礼包"},
        {"shop's pack under a pavilion activity's number",
         Value::dictionary({{"activityid", "8103"}, {"goods_id", "5001"}, {"amount", "6.50"}}), "0",
         "钻石礼包"},
    };
    // Every order succeeds and echoes the amount exactly as sent ("6.000" stays "6.000"). Freeness
    // and product depend on activity and goods together: goods 5001 stays a paid shop pack even
    // under the free pavilion activity 8103.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Value reply = answer(FakeOperatorServer::kOrderGift, row.body);
        EXPECT_EQ(reply["code"].intValue(), 1);
        EXPECT_EQ(reply["data"]["is_free"], Value(row.isFree));
        EXPECT_EQ(reply["data"]["amount"], row.body["amount"]);
        EXPECT_EQ(reply["data"]["goods_name"], Value(row.product));
    }
}

// A claim grants what the card shows (main goods and sublist).
TEST_F(DemoPavilionTest, ClaimsGrantTheShownGoods) {
    // Formats each goods entry as its name, an x, then its count.
    const auto names = [](const Value& list) {
        std::vector<std::string> shown;
        for (const Value& goods : list.array()) {
            shown.push_back(goods["goodsname"].string() + "x" + goods["goodsnum"].description());
        }
        return shown;
    };
    const auto privilege = [&](int id) { return privilegeOn(server, id); };
    const Value gold = privilege(8202);
    // 8202 starts bought, so it can be claimed without placing an order first.
    ASSERT_EQ(gold["is_buy"], Value("1")) << "黄金赞助 starts bought";
    // Root goods first, then the daily sublist: the order the claim's goodslist must match.
    std::vector<std::string> shown = names(gold["rootlist"]);
    for (const std::string& daily : names(gold["sublist"])) {
        shown.push_back(daily);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"赞助称号x1", "钻石x100", "金币x20000"}));
    const Value granted =
        answer(FakeOperatorServer::kReceivePrivilegeGift, Value::dictionary({{"activityid", 8202}}));
    // The claim grants exactly the shown goods, in the same order, and then marks the privilege
    // claimed.
    EXPECT_EQ(names(granted["data"]["goodslist"]), shown);
    EXPECT_EQ(privilege(8202)["is_receive"], Value("1"));
    EXPECT_EQ(
        answer(FakeOperatorServer::kReceivePrivilegeGift, Value::dictionary({{"activityid", 999}}))["code"]
            .intValue(),
        0)
        << "no goods for an unknown id";
}

using DemoPavilionPaymentTest = DemoShopPaymentTest;

// A gift or privilege reads bought only once its order's payment went through (a balance paid it,
// or the provider or the payment page confirmed it), and stays bought; an order whose payment was
// refused or cancelled leaves it to buy.
TEST_F(DemoPavilionPaymentTest, OnlyAPaidOrderMakesTheGiftBought) {
    using Way = PaymentWay;
    // Each way of paying appears once confirmed and once not; the coins way instead pairs demo01
    // with demo03, whose balance is too small.
    const struct {
        const char* name;
        Way way;
        const char* user;
        bool confirmed;  // the provider or the page confirmed it
        bool bought;
    } rows[] = {
        {"coins", Way::Coins, "demo01", false, true},
        {"coins refused: too few", Way::Coins, "demo03", false, false},
        {"payment page confirmed", Way::Page, "demo01", true, true},
        {"payment page left unpaid", Way::Page, "demo01", false, false},
        {"provider confirmed", Way::Provider, "demo01", true, true},
        {"provider cancelled", Way::Provider, "demo01", false, false},
    };
    const struct {
        int id;
        const char* goods;
        const char* amount;  // yuan
        // Coin price at 10 coins per yuan: 12.500 gives 125 and 68.00 gives 680.
        const char* coins;
    } gifts[] = {{8101, "81011", "12.500", "125"}, {8201, "82011", "68.00", "680"}};
    // A fresh Demo for each row, so one row's purchase never marks a gift bought in the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Demo demo;
        ASSERT_TRUE(use(demo));
        FakeOperatorServer& operatorServer = demo.operatorServer;
        // 8201 is a privilege and is read from the privilege list; the other id is read from the
        // pavilion detail.
        const auto bought = [&](int id) {
            return id == 8201 ? privilegeOn(operatorServer, id)["is_buy"].intValue()
                              : answerOn(operatorServer, FakeOperatorServer::kSourceActInfo,
                                         Value::dictionary({{"activity_id", id}}))["data"]["is_buy"]
                                    .intValue();
        };
        // Both gifts are ordered and paid one after another within the same Demo.
        for (const auto& gift : gifts) {
            SCOPED_TRACE(gift.id);
            const Value order = answerOn(
                operatorServer, FakeOperatorServer::kOrderGift,
                Value::dictionary(
                    {{"activityid", gift.id}, {"goods_id", gift.goods}, {"amount", gift.amount}}))["data"];
            ASSERT_EQ(order["is_free"], Value("0"));
            EXPECT_EQ(bought(gift.id), 0) << "ordered, not yet paid";
            const std::string channel = channelOrder(order["orderid"].description(), order["amount"]);
            ASSERT_FALSE(channel.empty());
            // Pays the channel order in the row's way as the row's user. confirmed decides whether
            // the page or the provider confirms it.
            pay(demo, row.way, row.user, channel, gift.amount, gift.coins, row.confirmed);
            EXPECT_EQ(bought(gift.id), row.bought ? 1 : 0);
            // Read again to show the state holds and is not changed by reading.
            EXPECT_EQ(bought(gift.id), row.bought ? 1 : 0) << "on a later look";
        }
    }
}

}  // namespace
