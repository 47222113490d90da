// Both gift shops when the operator's server fails their first request: down, an error status, a
// reply that is no JSON, a reply without its data, no answer at all, an answer that never ends. The player is told (portrait: an alert;
// landscape: a toast) and the close mark still closes the shop; pictures of each are kept.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "oskit/ui/AlertController.h"
#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "tests/overlays/gift_pack/GiftShopFixture.h"
#include "tests/support/ValueEdit.h"

namespace {

using Server = tavix::test::FakeOperatorServer;

class GiftShopFailureTest : public GiftShopTest {
protected:
    // Presents `shop` as the shell does and waits for tab 1's request to end.
    void present(const std::shared_ptr<oskit::ui::ViewController>& shop) {
        shop->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
        shop->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        ASSERT_TRUE(oneMore(GiftPath::kTimeActInfo, [&] { window->rootViewController()->present(shop, false); }));
        driver->settle();
    }
    std::string alertShown() {
        auto* alert = dynamic_cast<oskit::ui::AlertController*>(driver->presentedChain().back());
        return alert ? alert->message() : std::string();
    }
    // The window as it is now: a toast lasts one second, so no animation runs first.
    void capture(const std::string& name) {
        driver->settle();
        EXPECT_TRUE(driver->writePng(testsupport::artifactPath(name)));
    }
};

TEST_F(GiftShopFailureTest, AFailedFirstRequestTellsThePlayerAndTheShopStillCloses) {
    const struct {
        const char* name;
        std::function<void(Server&)> fail;
        const char* told;
    } cases[] = {
        {"error-status", [](Server& s) { s.replyRaw(Server::kTimeActInfo, 500, "text/html", "<h1>down</h1>"); },
         "服务器错误"},
        {"not-json", [](Server& s) { s.replyRaw(Server::kTimeActInfo, 200, "application/json", "{\"code\": 1,"); },
         "服务器错误"},
        {"no-data", [](Server& s) { s.reply(Server::kTimeActInfo, Server::envelope(1, "ok")); }, "服务器错误"},
        {"no-data-object", [](Server& s) { s.reply(Server::kTimeActInfo, Server::envelope(1, "ok", "[]")); },
         "服务器错误"},
        // A server that takes the request and never answers, and one that answers a byte at a time
        // for ever: the waits end by the client's time-outs (short here).
        {"never-answers", [](Server& s) { s.stall(Server::kTimeActInfo, 30, Server::envelope(1, "ok")); },
         "无法连接服务器"},
        {"trickles",
         [](Server& s) {
             tavix::test::ScriptedReply trickle;
             trickle.kind = tavix::test::ScriptedReply::Kind::Trickle;
             trickle.delaySeconds = 30;
             s.reply(Server::kTimeActInfo, trickle);
         },
         "无法连接服务器"},
        // Last: the server stays down.
        {"refused", [](Server& s) { s.stop(); }, "无法连接服务器"},
    };
    QYSettings quick = server.settings();
    quick.requestTimeout = 0.5;
    quick.maxRequestSeconds = 1.5;
    QYSettings::setCurrent(quick);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail(server);

        openWindow({375, 667});
        auto portrait = std::make_shared<DiscountGiftBag>();
        present(portrait);
        animate();
        EXPECT_EQ(alertShown(), c.told);
        EXPECT_TRUE(portrait->xslbdataArray().empty());
        EXPECT_TRUE(portrait->mGiftRig().isHidden()) << "no chest as if a gift were waiting";
        screenshot(std::string("gift-shop-failed-") + c.name + ".png");
        driver->tap(*dynamic_cast<oskit::ui::AlertController&>(*driver->presentedChain().back()).buttonForAction(0));
        animate();
        driver->tap(portrait->zklb_back_Image());
        animate();
        EXPECT_FALSE(somethingShown());

        openWindow({812, 375});
        auto landscape = std::make_shared<DiscountGiftLayout>();
        present(landscape);
        EXPECT_EQ(toasts(c.told), 1u);
        capture(std::string("gift-landscape-failed-") + c.name + ".png");
        driver->tap(landscape->views().rootColse());
        animate();
        EXPECT_FALSE(somethingShown());
    }
}

// After tab 1 showed a waiting gift, each other tab whose request fails shows an empty tab (no
// chest, no heading) while the player is told; tab 1 brings them back.
TEST_F(GiftShopFailureTest, ATabThatFailsTakesTheChestAway) {
    server.reply(Server::kTimeActInfo, Server::envelope(1, "ok", timeLimited(1)));
    const struct {
        int tab;
        const char* serverPath;
        const char* path;
    } tabs[] = {{2, Server::kSponsorActInfo, GiftPath::kSponsorActInfo},
                {3, Server::kPurchaseLimitActList, GiftPath::kPurchaseLimitActList},
                {4, "/v1/game/infinitepayactivity", GiftPath::kInfinitePayActivity}};
    for (const auto& t : tabs) {
        server.replyRaw(t.serverPath, 500, "text/html", "<h1>down</h1>");
    }
    openWindow({375, 667});
    auto shop = openShop();
    ASSERT_FALSE(shop->mGiftRig().isHidden());
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        ASSERT_TRUE(oneMore(t.path, [&] { driver->tap(shop->tabButton(t.tab)); }));
        animate();
        EXPECT_EQ(alertShown(), "服务器错误");
        EXPECT_TRUE(shop->mGiftRig().isHidden());
        EXPECT_EQ(shop->zklb_title_label().text(), "") << "no other tab's heading";
        if (t.tab == 4) {
            screenshot("gift-shop-failed-tab4.png");
        }
        driver->tap(*dynamic_cast<oskit::ui::AlertController&>(*driver->presentedChain().back()).buttonForAction(0));
        animate();
        ASSERT_TRUE(oneMore(GiftPath::kTimeActInfo, [&] { driver->tap(shop->tabButton(1)); }));
        EXPECT_FALSE(shop->mGiftRig().isHidden());
        EXPECT_EQ(shop->zklb_title_label().text(), "限时标题");
    }
}

// A tab whose success carries a member of the wrong type fails as a broken reply does: the player
// is told, the tab stays empty, and a claim of the wrong shape shows no reward.
TEST_F(GiftShopFailureTest, ASuccessWithAMemberOfTheWrongTypeIsAServerError) {
    using tavix::test::withMember;
    const Value limited = timeLimited(1);
    const Value bought = purchaseLimited();
    const Value pack = bought["activity_list"].at(0);
    const Value recharge =
        Value::dictionary({{"activity_id", 77},
                           {"hasgift", 1},
                           {"show", Value::array({Value::dictionary({{"id", 501}, {"click", 1}})})},
                           {"intro", "刷充说明"},
                           {"click_num", 3}});
    const struct {
        const char* name;
        int tab;
        const char* serverPath;
        const char* path;
        Value data;
    } cases[] = {
        {"tab 1: chest state with letters", 1, Server::kTimeActInfo, GiftPath::kTimeActInfo,
         withMember(limited, {"hasgift"}, Value("1abc"))},
        {"tab 1: heading a list", 1, Server::kTimeActInfo, GiftPath::kTimeActInfo,
         withMember(limited, {"headtitle"}, Value::array({"限时"}))},
        {"tab 1: a pack a text", 1, Server::kTimeActInfo, GiftPath::kTimeActInfo,
         withMember(limited, {"rootlist"}, Value::array({Value("礼包")}))},
        {"tab 1: an item's pack an object", 1, Server::kTimeActInfo, GiftPath::kTimeActInfo,
         withMember(limited, {"sublist"},
                    Value::array({withMember(item(101, 11, "体力"), {"parentid"}, Value::dictionary({}))}))},
        {"tab 2: bought flag a list", 2, Server::kSponsorActInfo, GiftPath::kSponsorActInfo,
         withMember(limited, {"rootlist"},
                    Value::array({Value::dictionary({{"isbuy", Value::array({1})}, {"goodsid", "61"}})}))},
        {"tab 2: price an object", 2, Server::kSponsorActInfo, GiftPath::kSponsorActInfo,
         withMember(
             limited, {"rootlist"},
             Value::array({Value::dictionary({{"price", Value::dictionary({})}, {"goodsid", "61"}})}))},
        {"tab 3: packs an object", 3, Server::kPurchaseLimitActList, GiftPath::kPurchaseLimitActList,
         withMember(bought, {"activity_list"}, pack)},
        {"tab 3: end time a date text", 3, Server::kPurchaseLimitActList, GiftPath::kPurchaseLimitActList,
         withMember(bought, {"activity_list"},
                    Value::array({withMember(pack, {"endtime"}, Value("2026-12-31"))}))},
        {"tab 3: goods name a list", 3, Server::kPurchaseLimitActList, GiftPath::kPurchaseLimitActList,
         withMember(bought, {"activity_list"},
                    Value::array(
                        {withMember(pack, {"goods_list"},
                                    Value::array({Value::dictionary({{"goodsname", Value::array({})}})}))}))},
        {"tab 4: chances a text", 4, "/v1/game/infinitepayactivity", GiftPath::kInfinitePayActivity,
         withMember(recharge, {"click_num"}, Value("many"))},
        {"tab 4: an item's tap flag a list", 4, "/v1/game/infinitepayactivity",
         GiftPath::kInfinitePayActivity,
         withMember(recharge, {"show"},
                    Value::array({Value::dictionary({{"id", 501}, {"click", Value::array({1})}})}))},
    };
    openWindow({375, 667});
    auto shop = openShop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(c.serverPath, Server::envelope(1, "ok", c.data));
        ASSERT_TRUE(oneMore(c.path, [&] { driver->tap(shop->tabButton(c.tab)); }));
        animate();
        EXPECT_EQ(alertShown(), "服务器错误");
        EXPECT_TRUE(shop->mGiftRig().isHidden());
        EXPECT_EQ(shop->zklb_title_label().text(), "");
        // Nothing of the refused reply (one pack) replaced the packs the shop opened with.
        EXPECT_EQ(shop->xslbdataArray().size(), 2u);
        driver->tap(
            *dynamic_cast<oskit::ui::AlertController&>(*driver->presentedChain().back()).buttonForAction(0));
        animate();
    }
    // A chest claim whose goods are of the wrong shape shows nothing, as a lost claim does.
    server.reply(Server::kTimeActInfo, Server::envelope(1, "ok", limited));
    ASSERT_TRUE(oneMore(GiftPath::kTimeActInfo, [&] { driver->tap(shop->tabButton(1)); }));
    server.reply(
        Server::kReceiveFreeGift,
        Server::envelope(1, "ok", withMember(goodsList(2), {"goodslist"}, Value::array({Value(901)}))));
    const std::size_t shown = driver->presentedChain().size();
    ASSERT_TRUE(oneMore(GiftPath::kReceiveFreeGift, [&] { shop->rightgiftOnclick(); }));
    animate();
    EXPECT_EQ(driver->presentedChain().size(), shown);
}

}  // namespace
