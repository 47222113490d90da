// The portrait gift-pack shop's item choice and its three purchases, through the rows' real taps,
// the item picker, the gift order service and the recording channel.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "oskit/ui/AlertController.h"
#include "overlays/gift_pack/PopDialog.h"
#include "tests/overlays/gift_pack/GiftShopFixture.h"

namespace {

using oskit::Value;
using Server = tavix::test::FakeOperatorServer;

// Keeps the shop that each test presents, so the helpers below can reach its table and tabs, and
// counts the orders the fake server has answered.
class GiftShopPurchasesTest : public GiftShopTest {
protected:
    GroupCell& row(int index) {
        // Rows are read in section 0. The expectation reports an index for which the table returns
        // no cell, such as a row scrolled out of view.
        auto* cell = dynamic_cast<GroupCell*>(shop->mTableview().cellForRow({0, index}).get());
        EXPECT_NE(cell, nullptr) << "row " << index << " is on screen";
        return *cell;
    }
    // Reads slots 1 to 3, numbered from 1 as the cell numbers them. In the tests below, a slot
    // with no chosen item reads 道具.
    std::vector<std::string> slotTexts(int index) {
        GroupCell& cell = row(index);
        return {cell.xslb_item_label(1).text(), cell.xslb_item_label(2).text(),
                cell.xslb_item_label(3).text()};
    }
    // Taps slot `slot` of row `index`; the ids the shop offers ("" when it alerted instead).
    std::vector<std::string> offered(int index, int slot) {
        // A slot tap either presents the item picker or an alert. The animation is run out before
        // the presented chain is inspected, so the new controller is already on top.
        driver->tap(row(index).xslb_item_img(slot));
        animate();
        // Anything other than the picker on top, in practice the shop's alert, yields an empty
        // list rather than a failure, so callers can test for the alert.
        if (!dynamic_cast<XslbAdditemPopViewController*>(driver->presentedChain().back())) {
            return {};
        }
        std::vector<std::string> ids;
        // The candidates are read from the shop's listData, the list the picker was given, rather
        // than from the picker's tiles. Each goodsid is turned into its text form.
        for (const Value& candidate : shop->listData()) {
            ids.push_back(candidate["goodsid"].description());
        }
        return ids;
    }
    // Picks the candidate at `position` in the open picker.
    void pick(int position) {
        // Only valid while the picker is the topmost presented controller, as after offered()
        // returned a non-empty list.
        auto* picker = dynamic_cast<XslbAdditemPopViewController*>(driver->presentedChain().back());
        ASSERT_NE(picker, nullptr);
        auto tile = picker->collectionView().cellForItem({0, position});
        ASSERT_NE(tile, nullptr);
        // Tapping a tile puts that candidate in the slot recorded when the picker opened and
        // closes the picker. The check below expects the shop back on top.
        driver->tap(*tile);
        animate();
        EXPECT_EQ(driver->presentedChain().back(), shop.get());
    }
    std::string alertShown() {
        // Returns an empty string when the top controller is not an alert, so a comparison with an
        // expected message fails instead of crashing.
        auto* alert = dynamic_cast<oskit::ui::AlertController*>(driver->presentedChain().back());
        return alert ? alert->message() : std::string();
    }
    void dismissAlert() {
        if (auto* alert = dynamic_cast<oskit::ui::AlertController*>(driver->presentedChain().back())) {
            // Dismisses the alert through its first action's button.
            driver->tap(*alert->buttonForAction(0));
            animate();
        }
    }
    // The server's order replies mark the goods `freeGoods` free.
    void ordersFreeFor(const std::string& freeGoods) {
        // Each order reply numbers itself GF1, GF2 and so on across the test. The reply is flagged
        // free only when the request's goods_id text equals freeGoods, so "none" makes every order
        // in these tests a paid one.
        server.replyWith(Server::kOrderGift, [this, freeGoods](const Server::Received& received) {
            const bool free = received.bodyJson["goods_id"].description() == freeGoods;
            return tavix::test::valueReply(
                Server::orderGiftReply(received.bodyJson, "GF" + std::to_string(++orders), free ? "1" : "0"));
        });
    }

    std::shared_ptr<DiscountGiftBag> shop;
    int orders = 0;
};

TEST_F(GiftShopPurchasesTest, ThePickerOffersThePacksItemsThatNoSlotHolds) {
    openWindow({375, 667});
    shop = openShop();
    using Ids = std::vector<std::string>;
    // Pack 11 is row 0, and its four sublist items carry parentid 11. With every slot empty, slot
    // 2 is offered all four items.
    EXPECT_EQ(offered(0, 2), (Ids{"101", "102", "103", "104"}));
    // The shop records which slot opened the picker, here slot 2.
    EXPECT_EQ(shop->itempost(), 2);
    screenshot("gift-shop-picker-375x667.png");
    // Position 1 is 102 (经验), which goes into slot 2.
    pick(1);
    EXPECT_EQ(slotTexts(0), (std::vector<std::string>{"道具", "经验", "道具"}));
    EXPECT_EQ(offered(0, 1), (Ids{"101", "103", "104"})) << "slot 2's item is not offered again";
    pick(0);
    EXPECT_EQ(offered(0, 3), (Ids{"103", "104"}));
    pick(0);
    EXPECT_EQ(slotTexts(0), (std::vector<std::string>{"体力", "经验", "金币"}));
    // After three picks, the row's data holds 3 in this field.
    EXPECT_EQ(shop->xslbdataArray()[0].item_goods_pooot, 3);
    EXPECT_EQ(offered(0, 3), (Ids{"104"})) << "a slot's own item is taken too";
    // Closes the picker that offered only 104, without choosing anything.
    tapPanel(*dynamic_cast<XslbAdditemPopViewController*>(driver->presentedChain().back()));
    animate();

    // Pack 12 has three candidates: once all sit in slots, a slot tap alerts.
    for (int slot = 1; slot <= 3; ++slot) {
        ASSERT_FALSE(offered(1, slot).empty());
        pick(0);
    }
    // With all three candidates in slots, even re-tapping a filled slot finds nothing to offer.
    EXPECT_TRUE(offered(1, 2).empty());
    EXPECT_EQ(alertShown(), DiscountGiftBag::kNoMoreItems);
    dismissAlert();
    // Choosing items never places an order.
    EXPECT_EQ(server.count(Server::kOrderGift), 0u);
}

TEST_F(GiftShopPurchasesTest, APackNeedsItsThreeItemsBeforeItIsOrdered) {
    openWindow({375, 667});
    shop = openShop();
    // Slot 1 gets 201. Slot 3 then gets 202, the first candidate left, and slot 2 stays empty.
    offered(1, 1);
    pick(0);
    offered(1, 3);
    pick(0);
    driver->tap(row(1).xslb_item_button());
    animate();
    EXPECT_EQ(alertShown(), DiscountGiftBag::kChooseThree);
    dismissAlert();
    EXPECT_EQ(driver->presentedChain().back(), shop.get()) << "the shop stays open";

    // Slot 2 gets the last candidate, 203.
    offered(1, 2);
    pick(0);
    // The price 9.9 is shown with two decimals.
    EXPECT_EQ(row(1).xslb_item_button().currentTitle(), "9.90元购买");
    driver->tap(row(1).xslb_item_button());
    EXPECT_FALSE(somethingShown()) << "the shop closes at once";
    ASSERT_TRUE(pumpUntil([&] { return channel.payments.size() == 1; }));
    const Value body = server.received(Server::kOrderGift)[0].bodyJson;
    EXPECT_EQ(body["activityid"], Value("301"));
    EXPECT_EQ(body["goods_id"], Value("12"));
    EXPECT_EQ(body["amount"], Value("9.90"));
    // The sub-ids follow the slot order 1, 2, 3, not the order of the picks: 201, 203, 202.
    EXPECT_EQ(body["subids"], Value("[201,203,202]"));
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "9.90");
}

TEST_F(GiftShopPurchasesTest, ASlotChoiceSurvivesScrollingTwelveRowsAndAReload) {
    // Twelve packs give rows 0 to 11. Only packs 11 and 12 have sublist items.
    server.reply(Server::kTimeActInfo, Server::envelope(1, "ok", timeLimited(12)));
    openWindow({375, 667});
    shop = openShop();
    offered(0, 2);
    // Position 3 of the candidates 101 to 104.
    pick(3);  // 104
    ASSERT_EQ(slotTexts(0), (std::vector<std::string>{"道具", "钻石", "道具"}));

    oskit::ui::TableView& table = shop->mTableview();
    // Scrolls so the last row's bottom meets the view's bottom: the content height minus the
    // visible height.
    table.setContentOffset({0, table.contentSize().height - table.bounds().size.height});
    driver->settle();
    const std::vector<oskit::ui::IndexPath> bottom = table.indexPathsForVisibleRows();
    ASSERT_FALSE(bottom.empty());
    EXPECT_EQ(bottom.back().row, 11);
    for (const oskit::ui::IndexPath& path : bottom) {
        // Rows at the bottom show no choices, so row 0's choice does not carry over to other rows.
        EXPECT_EQ(slotTexts(path.row), (std::vector<std::string>{"道具", "道具", "道具"}))
            << "row " << path.row;
    }
    table.setContentOffset({0, 0});
    driver->settle();
    // Row 0's choice comes back after scrolling back up and after a full reload.
    EXPECT_EQ(slotTexts(0), (std::vector<std::string>{"道具", "钻石", "道具"}));
    table.reloadData();
    driver->settle();
    EXPECT_EQ(slotTexts(0), (std::vector<std::string>{"道具", "钻石", "道具"}));
    EXPECT_EQ(row(0).s_goodsid(2), 104);
    EXPECT_EQ(offered(0, 1), (std::vector<std::string>{"101", "102", "103"}));
}

TEST_F(GiftShopPurchasesTest, TheSponsorshipPackIsPaidOrClaimedWhenTheOrderSaysItIsFree) {
    openWindow({375, 667});
    shop = openShop();
    // Every sponsorship order in this first part comes back paid.
    ordersFreeFor("none");
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
    driver->tap(shop->zzlb_btn_pay());
    ASSERT_TRUE(pumpUntil([&] { return channel.payments.size() == 1; }));
    animate();
    EXPECT_EQ(server.received(Server::kOrderGift)[0].bodyJson["activityid"], Value("302"));
    EXPECT_EQ(server.received(Server::kOrderGift)[0].bodyJson["goods_id"], Value("61"));
    // The sponsorship pack has no chosen items, so its sub-ids are empty.
    EXPECT_EQ(server.received(Server::kOrderGift)[0].bodyJson["subids"], Value(""));
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "0.50");
    EXPECT_FALSE(somethingShown()) << "a paid sponsorship closes the shop";

    shop = openShop();
    // Now goods 61, the sponsorship pack, is flagged free, so the tap claims it instead of paying.
    ordersFreeFor("61");
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
    ASSERT_TRUE(oneMore(GiftPath::kReceiveGift, [&] { driver->tap(shop->zzlb_btn_pay()); }));
    animate();
    EXPECT_EQ(channel.payments.size(), 1u) << "a free pack is claimed, not paid";
    // The claim carries the server, user and role saved in the fixture's SetUp.
    EXPECT_EQ(server.received(Server::kReceiveGift)[0].bodyJson, Value::dictionary({{"server_id", "s1"},
                                                                                    {"activityid", "302"},
                                                                                    {"chl_uid", "100777"},
                                                                                    {"server_name", "One"},
                                                                                    {"role_id", "r9"},
                                                                                    {"role_name", "Wang"}}));
    auto* pop = dynamic_cast<PopDialog*>(driver->presentedChain().back());
    ASSERT_NE(pop, nullptr) << "the shop stays open under the claimed goods";
    // The claim reply's goods list holds three goods.
    EXPECT_EQ(pop->ItemdataArray().size(), 3u);
    // Closing the claimed goods' pop-up makes the shop request tab 2 again.
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { tapPanel(*pop); }));

    // State 3 claims without an order; state 2 does nothing.
    sponsorship(1, 0);
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
    ASSERT_TRUE(oneMore(GiftPath::kReceiveGift, [&] { driver->tap(shop->zzlb_btn_pay()); }));
    animate();
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo,
                        [&] { tapPanel(*dynamic_cast<PopDialog*>(driver->presentedChain().back())); }));
    // With isbuy 1 and isreceive 1, the shop's sponsorship action is run, and the counts below
    // show it sent neither a claim nor an order.
    sponsorship(1, 1);
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
    shop->zzlbOnclick();
    animate();
    // Two claims, one from the free order and one from state 3. Two orders, one paid and one free.
    EXPECT_EQ(server.count(Server::kReceiveGift), 2u);
    EXPECT_EQ(server.count(Server::kOrderGift), 2u);
}

// A second tap while the sponsorship's order is on its way must not start a second payment of
// the same pack; a refused order lets the next tap order again.
TEST_F(GiftShopPurchasesTest, TheSponsorshipPackIsOrderedOnceWhileItsOrderIsOnItsWay) {
    openWindow({375, 667});
    shop = openShop();
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
    // Every order the server took has had its reply handled.
    auto settled = [&] {
        // Counts the order replies the shop logged. At least one is required, so the check cannot
        // pass before any order was sent.
        std::size_t replies = 0;
        for (const std::string& line : logLines()) {
            replies += line.rfind("orderGift reply ", 0) == 0;
        }
        return replies > 0 && replies == server.count(Server::kOrderGift);
    };

    // The refusal waits until both taps are in: handled between them (a tap runs the loop), it
    // would rightly let the second tap order again.
    std::promise<void> tapped;
    std::shared_future<void> bothTapped = tapped.get_future().share();
    server.replyWith(Server::kOrderGift, [bothTapped](const Server::Received&) {
        // The server's handler blocks, for at most ten seconds, until the test releases it after
        // the taps.
        bothTapped.wait_for(std::chrono::seconds(10));
        return tavix::test::valueReply(Server::envelope(0, "busy"));
    });
    driver->tap(shop->zzlb_btn_pay());
    driver->tap(shop->zzlb_btn_pay());
    tapped.set_value();
    ASSERT_TRUE(pumpUntil(settled));
    EXPECT_EQ(server.count(Server::kOrderGift), 1u);
    EXPECT_TRUE(channel.payments.empty());
    EXPECT_TRUE(somethingShown()) << "a refused sponsorship order leaves the shop open";

    ordersFreeFor("none");
    std::promise<void> tappedAgain;
    std::shared_future<void> allTapped = tappedAgain.get_future().share();
    // Wraps the handler that ordersFreeFor just installed, which returns a paid reply, so that
    // this reply too waits until all three taps are in.
    server.replyWith(Server::kOrderGift, [allTapped, paid = server.scripted(Server::kOrderGift)](
                                             const Server::Received& received) {
        allTapped.wait_for(std::chrono::seconds(10));
        return paid(received);
    });
    driver->tap(shop->zzlb_btn_pay());
    driver->tap(shop->zzlb_btn_pay());
    driver->tap(shop->zzlb_btn_pay());
    tappedAgain.set_value();
    ASSERT_TRUE(pumpUntil([&] { return settled() && !channel.payments.empty(); }));
    animate();
    // The refused order plus a single order for the three later taps.
    EXPECT_EQ(server.count(Server::kOrderGift), 2u) << "the taps after the refusal order once";
    EXPECT_EQ(channel.payments.size(), 1u);
    EXPECT_FALSE(somethingShown()) << "a paid sponsorship closes the shop";
}

TEST_F(GiftShopPurchasesTest, APurchaseLimitedPackOrdersItsExactPriceAndClosesTheShop) {
    openWindow({375, 667});
    shop = openShop();
    ASSERT_TRUE(oneMore(GiftPath::kPurchaseLimitActList, [&] { driver->tap(shop->tabButton(3)); }));
    // Row 1 is pack 402: root goods 72 at a price of 12.5.
    auto* second = dynamic_cast<XglbCellTableViewCell*>(shop->mTableview().cellForRow({0, 1}).get());
    ASSERT_NE(second, nullptr);
    driver->tap(second->Btnpay());
    // The shop closes at the tap, before the payment has started.
    EXPECT_FALSE(somethingShown());
    ASSERT_TRUE(pumpUntil([&] { return channel.payments.size() == 1; }));
    const Value body = server.received(Server::kOrderGift)[0].bodyJson;
    EXPECT_EQ(body["activityid"], Value("402"));
    EXPECT_EQ(body["goods_id"], Value("72"));
    // The price text "12.5" is ordered as 12.50.
    EXPECT_EQ(body["amount"], Value("12.50"));
    EXPECT_EQ(body["subids"], Value(""));
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "12.50");
}

}  // namespace
