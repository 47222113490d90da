// The gift-pack shop's demo data over the real operator client: the states a person walks
// through by hand in tavix-app.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "overlays/gift_pack/GiftPaths.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"
#include "tests/tools/tavix-demo-servers/DemoShopPaymentFixture.h"
#include "tools/tavix-demo-servers/DemoOperator.h"

namespace {

using oskit::Value;

// Uses the base fixture's operator server, on which DemoOperator puts the demo's gift-pack
// replies. pictures is declared before demo, so it already exists when demo is built from it.
class DemoGiftPacksTest : public OperatorServerTest {
protected:
    // The reply to `body` at `path` (Absent when the request failed).
    Value post(const char* path, Value body) {
        // The failure block leaves this default, which is the empty reply a failed request
        // returns.
        Value reply;
        bool done = false;
        QYNetWorkManager::shareManager().post(
            path, body,
            [&](const ServerReply& answer) {
                reply = answer.value();
                done = true;
            },
            [&](const oskit::net::HttpError&, const Value&) { done = true; });
        // On a timeout this records a failure but still returns, so a test indexing into the reply
        // keeps running.
        EXPECT_TRUE(runUntil([&] { return done; }));
        return reply;
    }
    Value sponsorPack() {
        // The first rootlist entry of the sponsorship tab (acttype 2), read afresh on each call.
        return post(GiftPath::kSponsorActInfo, Value::dictionary({{"acttype", 2}}))["data"]["rootlist"].at(0);
    }

    tavix::test::FakePlatformServer pictures;
    tavix::demo::DemoOperator demo{server, pictures};
};

TEST_F(DemoGiftPacksTest, TheSponsorshipPackIsClaimedOnceThroughAFreeOrder) {
    EXPECT_EQ(sponsorPack()["isbuy"], Value(0));
    // Ordering the sponsorship pack at 0.50 comes back free (is_free "1"), so no payment step
    // follows before receiving.
    const Value order = post(
        GiftPath::kOrderGift,
        Value::dictionary({{"activityid", "302"}, {"goods_id", "6001"}, {"amount", "0.50"}, {"subids", ""}}));
    EXPECT_EQ(order["data"]["is_free"], Value("1"));
    EXPECT_EQ(order["data"]["goods_name"], Value("赞助礼包"));
    // The first receive grants six goods. The second returns code 0, so the pack can be claimed
    // only once.
    EXPECT_EQ(
        post(GiftPath::kReceiveGift, Value::dictionary({{"activityid", "302"}}))["data"]["goodslist"].count(),
        6u);
    EXPECT_EQ(post(GiftPath::kReceiveGift, Value::dictionary({{"activityid", "302"}}))["code"], Value(0));
    // Each flag is read with a new request, so this shows the server's stored state.
    EXPECT_EQ(sponsorPack()["isbuy"], Value(1));
    EXPECT_EQ(sponsorPack()["isreceive"], Value(1));
    // Other packs are paid.
    EXPECT_EQ(post(GiftPath::kOrderGift,
                   Value::dictionary({{"goods_id", "5001"}, {"amount", "6.50"}}))["data"]["is_free"],
              Value("0"));
}

TEST_F(DemoGiftPacksTest, EachTabsChestOpensOnceAndTheListsAreConsistent) {
    // Each tab's chest, as its tab's reply tells it: holding a gift until it is claimed.
    struct Tab {
        // The acttype sent with the tab's request.
        long long type;
        // The tab's info request.
        const char* path;
        // The reply field holding that tab's chest: is_receive for tab 10, hasgift for the others.
        const char* giftKey;
    } tabs[] = {{1, GiftPath::kTimeActInfo, "hasgift"},
                {2, GiftPath::kSponsorActInfo, "hasgift"},
                {10, GiftPath::kPurchaseLimitActList, "is_receive"},
                {11, GiftPath::kInfinitePayActivity, "hasgift"}};
    // Each call sends a new info request, so the before and after checks see the server's current
    // state.
    auto chest = [&](const Tab& tab) {
        return post(tab.path, Value::dictionary({{"acttype", tab.type}}))["data"][tab.giftKey];
    };
    for (const Tab& tab : tabs) {
        // Per tab: the chest reads 1, the first free claim gives code 1, the second gives code 0,
        // and the chest then reads 0. The tab type is printed on failure.
        EXPECT_EQ(chest(tab), Value(1)) << tab.type;
        EXPECT_EQ(post(GiftPath::kReceiveFreeGift, Value::dictionary({{"acttype", tab.type}}))["code"],
                  Value(1))
            << tab.type;
        EXPECT_EQ(post(GiftPath::kReceiveFreeGift, Value::dictionary({{"acttype", tab.type}}))["code"],
                  Value(0))
            << tab.type;
        EXPECT_EQ(chest(tab), Value(0)) << tab.type;
    }
    // acttype 3 is not among the tabs, and a free claim for it gives code 0.
    EXPECT_EQ(post(GiftPath::kReceiveFreeGift, Value::dictionary({{"acttype", 3}}))["code"], Value(0))
        << "no chest";
    const Value timed = post(GiftPath::kTimeActInfo, Value::dictionary({{"acttype", 1}}))["data"];
    ASSERT_EQ(timed["rootlist"].count(), 2u);
    for (const Value& pack : timed["rootlist"].array()) {
        EXPECT_FALSE(pack["title"].description().empty()) << "the row's title band shows it";
    }
    // Every sublist candidate's parentid must match one of the two root packs' goodsid, both
    // compared through description().
    for (const Value& candidate : timed["sublist"].array()) {
        const std::string parent = candidate["parentid"].description();
        EXPECT_TRUE(parent == timed["rootlist"].at(0)["goodsid"].description() ||
                    parent == timed["rootlist"].at(1)["goodsid"].description())
            << parent;
    }
    const Value limited = post(GiftPath::kPurchaseLimitActList, Value::dictionary({{"acttype", 10}}))["data"];
    ASSERT_EQ(limited["activity_list"].count(), 3u);
    // The first two packs hold different numbers of goods.
    EXPECT_NE(limited["activity_list"].at(0)["goods_list"].count(),
              limited["activity_list"].at(1)["goods_list"].count());
    // A time counted in seconds would take thousands of years to reach 1e11, while a current time
    // in milliseconds already exceeds it. This tells the two units apart.
    EXPECT_GT(limited["activity_list"].at(1)["endtime"].integerValue(), 100'000'000'000LL)
        << "one end time in milliseconds";
}

using DemoGiftPackPaymentTest = DemoShopPaymentTest;

// A purchase-limited pack sells once: it leaves the list, and is refused when ordered again, only
// once its order's payment went through; an order whose payment was refused or cancelled leaves it
// to buy.
TEST_F(DemoGiftPackPaymentTest, APurchaseLimitedPackIsSoldOnlyByAPaidOrder) {
    using tavix::test::FakeOperatorServer;
    const struct {
        const char* name;
        PaymentWay way;
        const char* user;
        // Whether the payment page or the provider confirms the payment.
        bool confirmed;
        // Whether pack 402 is expected to leave the list.
        bool sold;
    } rows[] = {
        {"coins", PaymentWay::Coins, "demo01", false, true},
        {"coins refused: too few", PaymentWay::Coins, "demo03", false, false},
        {"payment page confirmed", PaymentWay::Page, "demo01", true, true},
        {"provider cancelled", PaymentWay::Provider, "demo01", false, false},
    };
    // Each row builds a fresh Demo and switches to it with use(), so a pack sold in one row does
    // not carry into the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Demo demo;
        ASSERT_TRUE(use(demo));
        const auto answer = [&](const char* path, Value body) {
            return answerOn(demo.operatorServer, path, std::move(body));
        };
        // Collects the purchase-limited tab's activity_ids in reply order.
        const auto listed = [&] {
            std::vector<int> ids;
            const Value list = answer(FakeOperatorServer::kPurchaseLimitActList,
                                      Value::dictionary({{"acttype", 10}}))["data"]["activity_list"];
            for (const Value& pack : list.array()) {
                ids.push_back(pack["activity_id"].intValue());
            }
            return ids;
        };
        // The shop orders a pack with its activity, root goods and whole amount.
        const auto order = [&] {
            return answer(FakeOperatorServer::kOrderGift,
                          Value::dictionary({{"activityid", "402"}, {"goods_id", "7002"}, {"amount", "12"}}));
        };
        // Pack 402 with goods 7002 for 12 yuan. It must not be free, otherwise there would be
        // nothing to pay.
        const Value ordered = order();
        ASSERT_EQ(ordered["code"], Value(1));
        ASSERT_EQ(ordered["data"]["is_free"], Value("0"));
        // Placing the order alone leaves 402 listed.
        EXPECT_EQ(listed(), (std::vector<int>{401, 402, 403})) << "ordered, not yet paid";
        const std::string channel =
            channelOrder(ordered["data"]["orderid"].description(), ordered["data"]["amount"]);
        // An empty channel order stops this row, since there is nothing to pay.
        ASSERT_FALSE(channel.empty());
        // 12 yuan or 120 coins, at 10 coins per yuan.
        pay(demo, row.way, row.user, channel, "12", "120", row.confirmed);
        const std::vector<int> expected =
            row.sold ? std::vector<int>{401, 403} : std::vector<int>{401, 402, 403};
        EXPECT_EQ(listed(), expected);
        EXPECT_EQ(listed(), expected) << "on a later look";
        // Ordering again is refused (code 0) only once the pack is sold. An unpaid pack can be
        // ordered again (code 1).
        EXPECT_EQ(order()["code"], Value(row.sold ? 0 : 1)) << "ordered again";
    }
}

}  // namespace
