// The landscape pavilion presented over a game window on the virtual clock, against the fake
// operator server on loopback.

#include "overlays/resource_pavilion/ResourcePavilionView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

#include "oskit/foundation/NotificationCenter.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/PopLandesDialog.h"
#include "overlays/resource_pavilion/ZyglandesLeftCell.h"
#include "overlays/resource_pavilion/ZztqLandsCell.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "tests/overlays/resource_pavilion/PavilionScreenFixture.h"

namespace {

using oskit::Value;
using oskit::ui::Rect;
using tavix::test::FakeOperatorServer;

class ResourcePavilionViewTest : public PavilionScreen<ResourcePavilionView> {
protected:
    // The prizes here are the same eight for both wheels, each with an empty icon and 5% odds.
    void SetUp() override {
        PavilionScreen::SetUp();
        // Stops if the base set-up failed fatally, so no replies are scripted on a broken fixture.
        if (HasFatalFailure()) {
            return;
        }
        Value prizes{oskit::ValueArray()};
        const char* names[] = {"钻石",   "金币",     "体力药水", "经验书",
                               "强化石", "宝箱钥匙", "坐骑碎片", "传说称号"};
        for (const char* name : names) {
            prizes.append(Value::dictionary({{"goods_name", name}, {"icon", ""}, {"probability", "5%"}}));
        }
        const Value winners = Value::array({Value::dictionary({{"title", "玩家阿青 抽中 钻石*60"}})});
        // The welfare key count is the string "4" and the super one the integer 5. Both labels
        // later show the digit.
        script(FakeOperatorServer::kWelfareTurntableActInfo, Value::dictionary({{"activity_id", 501},
                                                                                {"turntable_num", "4"},
                                                                                {"prop_list", prizes},
                                                                                {"win_list", winners}}));
        script(
            FakeOperatorServer::kSuperTurntableActInfo,
            Value::dictionary(
                {{"activity_id", 502}, {"turntable_num", 5}, {"prop_list", prizes}, {"win_list", winners}}));
        script(FakeOperatorServer::kSourceActList,
               Value::dictionary(
                   {{"list", Value::array({Value::dictionary(
                                 {{"activity_id", 301}, {"price", "6"}, {"title", "成长资源包"}})})}}));
        // is_buy 1 with is_receive 0 gives the claim title. The goodsnum "1.9" arrives as text and
        // is shown as is.
        script(FakeOperatorServer::kSourceActInfo,
               Value::dictionary(
                   {{"activity_intro", "每日登录可领取"},
                    {"is_buy", 1},
                    {"is_receive", 0},
                    {"turntable_num", 3},
                    {"rootlist",
                     Value::array({Value::dictionary(
                         {{"title", "资源礼盒"}, {"goodsnum", 100}, {"goodsid", "3011"}, {"price", "6"}})})},
                    {"sublist",
                     Value::array({Value::dictionary({{"goodsname", "金币"}, {"goodsnum", 500}}),
                                   Value::dictionary({{"goodsname", "体力"}, {"goodsnum", "1.9"}})})}}));
    }
};

TEST_F(ResourcePavilionViewTest, ThePanelsInsetsSwitchAbove667PointsAndTheEdgesWin) {
    const struct {
        double width, height;
        Rect panel, tab;
    } cases[] = {
        {667, 375, Rect(20, 0, 597, 375), Rect(140, 110, 392, 250)},
        {668, 375, Rect(100, 0, 488, 375), Rect(220, 110, 283, 250)},
        {812, 375, Rect(100, 0, 632, 375), Rect(220, 110, 427, 250)},
    };
    // Up to 667 points the panel is inset 20 on the left and is 597 wide. From 668 it is 100 from
    // the left and 80 from the right. The tab is always at panel x + 120 with panel width − 205:
    // 597 − 205 = 392, 488 − 205 = 283, 632 − 205 = 427.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open({c.width, c.height});
        const LandscapePavilionViews& v = pavilion->views();
        EXPECT_EQ(frame(*v.rootView), c.panel);
        // The background ends at the screen's bottom.
        EXPECT_EQ(frame(*v.rootViewImg),
                  Rect(c.panel.origin.x + 10, 20, c.panel.size.width - 10, c.height - 20));
        EXPECT_EQ(frame(*v.rootZygView), c.tab);
        // The close button is 45 square with its left edge 75 in from the panel's right: 100 + 632
        // − 75 = 657 at 812.
        EXPECT_EQ(frame(*v.rootColse), Rect(c.panel.origin.x + c.panel.size.width - 75, 30, 45, 45));
        // Tab buttons have no horizontal place: the panel's left edge.
        EXPECT_EQ(frame(*v.CjzpBtn), Rect(c.panel.origin.x, 210, 120, 55));
        // Dismissed and settled, so the next size opens fresh.
        pavilion->dismiss(false);
        driver->settle();
    }
}

TEST_F(ResourcePavilionViewTest, EveryTabAtThreeSizesWithTheWinnersPictureClearOfTheKeyBoxAndTheWheel) {
    const Value goods = Value::array(
        {Value::dictionary({{"goodsname", "钻石"}, {"goodsnum", 100}, {"goodsid", 7}, {"price", "68"}})});
    script(
        FakeOperatorServer::kPrivilegeActList,
        Value::dictionary({{"list", Value::array({Value::dictionary(
                                        {{"activity_id", 43},
                                         {"title", "黄金赞助"},
                                         {"price", "68"},
                                         {"activity_info", Value::dictionary({{"activity_id", 43},
                                                                              {"is_buy", 0},
                                                                              {"is_receive", 0},
                                                                              {"end_time", 0},
                                                                              {"rootlist", goods},
                                                                              {"sublist", goods}})}})})}}));
    const oskit::ui::Size sizes[] = {{667, 375}, {812, 375}, {960, 540}};
    for (const oskit::ui::Size& size : sizes) {
        const std::string name = std::to_string(static_cast<int>(size.width)) + "x" +
                                 std::to_string(static_cast<int>(size.height));
        SCOPED_TRACE(name);
        open(size);
        const LandscapePavilionViews& v = pavilion->views();
        const std::shared_ptr<oskit::ui::Button> buttons[] = {v.ZygBtn, v.FlzpBtn, v.CjzpBtn, v.ZztqpBtn};
        const char* loads[] = {
            FakeOperatorServer::kSourceActInfo, FakeOperatorServer::kWelfareTurntableActInfo,
            FakeOperatorServer::kSuperTurntableActInfo, FakeOperatorServer::kPrivilegeActList};
        // The tab number and both arrays share the order 1 to 4. Each tap must bring exactly one
        // new request of that tab's load.
        for (int tab = 1; tab <= 4; ++tab) {
            const std::size_t before = server.count(loads[tab - 1]);
            driver->tap(*buttons[tab - 1]);
            ASSERT_TRUE(answered(loads[tab - 1], before + 1));
            EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_tabs_" + name + "_" +
                                                                   std::to_string(tab) + ".png")));
        }
        // The detail picture's edges win over its width; the goods picture is not stretched.
        EXPECT_GT(frame(*v.zyg_info_img).size.width, 65);
        EXPECT_EQ(v.zyg_info_img->contentMode(), oskit::ui::ContentMode::ScaleAspectFit);
        for (const LandscapeWheelViews* w : {&v.flzp, &v.cjzp}) {
            const Rect tab = frame(*w->tab);
            const Rect key = frame(*w->ysbj_img);
            const Rect picture = frame(*w->botome_xx_bg);
            const Rect wheel = frame(*w->zp_bg);
            // The box itself stands where its edges put it, over both.
            EXPECT_EQ(frame(*w->botome_xx_bj).origin.y, key.origin.y + key.size.height - 20);
            EXPECT_EQ(frame(*w->botome_xx_bj).origin.x, wheel.origin.x + wheel.size.width - 34);
            // Its picture starts below the key box, at the draw buttons' left, and ends inside the tab.
            EXPECT_EQ(picture.origin.y, key.origin.y + key.size.height);
            EXPECT_EQ(picture.origin.x, frame(*w->d_lc).origin.x);
            // The picture may start at most 14 points inside the wheel's box.
            EXPECT_GE(picture.origin.x, wheel.origin.x + wheel.size.width - 14);
            EXPECT_LE(picture.origin.x + picture.size.width, tab.origin.x + tab.size.width);
            EXPECT_LT(picture.origin.y + picture.size.height, frame(*w->d_lc).origin.y);
            EXPECT_GT(picture.size.height, 60);
            // The wheel shows whole in its tab, and the pointer and the hub stand on its centre.
            EXPECT_GE(wheel.minX(), tab.minX());
            EXPECT_GE(wheel.minY(), tab.minY());
            EXPECT_LE(wheel.maxY(), tab.maxY());
            // The pointer base and the outer and inner hubs must be centred within 0.01 of the
            // wheel.
            for (const auto& part : {w->bs_d, w->zxyt_bg, w->zxyt_xiao_bg}) {
                EXPECT_NEAR(frame(*part).midX(), wheel.midX(), 0.01);
                EXPECT_NEAR(frame(*part).midY(), wheel.midY(), 0.01);
            }
            EXPECT_NEAR(frame(*w->zsz_img).midX(), wheel.midX(), 0.01);
            EXPECT_LT(frame(*w->zsz_img).minY(), frame(*w->zxyt_bg).minY()) << "the pointer's tip shows";
            // The winners are readable and clear of their picture's border.
            EXPECT_GE(w->hjxx_label->font().size, 10);
            const Rect winners = frame(*w->hjxx_label);
            EXPECT_GE(winners.minX(), picture.minX() + 8);
            EXPECT_LE(winners.maxX(), picture.maxX() - 8);
            EXPECT_GE(winners.minY(), picture.minY() + 8);
            EXPECT_LE(winners.maxY(), picture.maxY() - 8);
        }
        pavilion->dismiss(false);
        driver->settle();
    }
}

// Relative luminance of an sRGB colour (0 black, 1 white).
double luminance(double r, double g, double b) {
    // Turns a gamma-encoded channel linear: a straight division by 12.92 up to 0.03928, and the
    // 2.4 power curve above it.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The red, green and blue weights sum to 1, so white gives 1.
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

TEST_F(ResourcePavilionViewTest, ActivityItemsTitleAndPriceReadOnTheirPlates) {
    const struct {
        const char* plate;
        oskit::ui::Color text;
    } cases[] = {
        {"gm_resource_button_unselected", oskit::ui::Color{132 / 255.0, 53 / 255.0, 21 / 255.0, 1}},
        {"gm_resource_button_unselected", oskit::ui::Color{1, 0, 0, 1}},
        {"gm_resource_button_selected", oskit::ui::Color{132 / 255.0, 53 / 255.0, 21 / 255.0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate);
        const oskit::ui::ImagePtr plate = GiftBundle::picture(c.plate);
        ASSERT_NE(plate, nullptr);
        const oskit::gl::Image pixels = oskit::ui::imageFromSurface(plate->surface());
        // The middle of the plate, where the title and the price sit.
        const auto p = pixels.pixel(pixels.width / 2, pixels.height * 3 / 5);
        const double plateLight = luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
        const double textLight = luminance(c.text.r, c.text.g, c.text.b);
        // The ratio of lighter to darker, each plus 0.05, is 1 for equal colours and 21 for black
        // on white. 3.0 is the floor each text colour must reach on its plate.
        const double contrast =
            (std::max(plateLight, textLight) + 0.05) / (std::min(plateLight, textLight) + 0.05);
        EXPECT_GE(contrast, 3.0);
    }
}

TEST_F(ResourcePavilionViewTest, TheResourcesTabShowsThePriceUntilTheDetailAndThenItsLines) {
    // The detail is held 3 s, so these checks see the state from the list alone: price "6" shown
    // as 6.00元购买, and the key-count line still visible.
    server.stall(FakeOperatorServer::kSourceActInfo, 3);
    open({812, 375});
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActList, 1));
    const LandscapePavilionViews& v = pavilion->views();
    EXPECT_EQ(v.ZygBtnPay->title(oskit::ui::Normal), "6.00元购买");
    EXPECT_FALSE(v.title_zyg_zp_num->isHidden());
}

TEST_F(ResourcePavilionViewTest, DetailLinesAndTabsAndADrawEndToEnd) {
    open({812, 375});
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    const LandscapePavilionViews& v = pavilion->views();
    // Each good is written as name*count with a trailing space, and the sub goods follow one after
    // another.
    EXPECT_EQ(v.zyg_info_ljlq_info->text(), "资源礼盒*100 ");
    EXPECT_EQ(v.zyg_info_mrlq_info->text(), "金币*500 体力*1.9 ");
    EXPECT_EQ(v.ZygBtnPay->title(oskit::ui::Normal), "一键领取");
    EXPECT_EQ(v.title_zyg_zp_num->text(), "领取后，每日福利转盘次数*3 ");
    EXPECT_EQ(v.title_vip_jy->text(), "每日登录可领取");
    EXPECT_EQ(pavilion->zygxq_activity_id(), Value(301)) << "as the list gave it";
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_812x375_tab1.png")));

    driver->tap(*v.FlzpBtn);
    // Tab 2 is the welfare wheel.
    EXPECT_EQ(pavilion->itemCrity(), 2);
    EXPECT_TRUE(v.rootZygView->isHidden());
    EXPECT_FALSE(v.rootFlzpView->isHidden());
    EXPECT_TRUE(v.title_zyg_zp_num->isHidden());
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 1));
    EXPECT_EQ(v.flzp.ysbj_key_num_label->text(), "4");
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_812x375_tab2.png")));

    // Four left: the five-draw is refused with the toast and keeps nothing spinning; the single spins.
    driver->tap(*v.flzp.w_lc);
    EXPECT_NE(driver->findText("抽奖次数不足！"), nullptr);
    EXPECT_FALSE(pavilion->wheels().spin().isAnimation());
    script(
        FakeOperatorServer::kWelfareTurntablePlay,
        Value::dictionary(
            {{"goodslist", Value::array({Value::dictionary({{"goods_name", "钻石"}, {"goods_num", 60}})})}}));
    driver->advance(1.5);
    driver->tap(*v.flzp.d_lc);
    EXPECT_TRUE(pavilion->wheels().spin().isAnimation());
    // The super tab shows before the spin ends: the welfare wheel still draws.
    driver->tap(*v.CjzpBtn);
    driver->advance(3.1);
    // After 3.1 s the welfare play request has gone, with play_num as the text "1". The super
    // wheel sent none, though its tab is the one showing.
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntablePlay, 1));
    EXPECT_EQ(server.count(FakeOperatorServer::kSuperTurntablePlay), 0u);
    EXPECT_EQ(server.received(FakeOperatorServer::kWelfareTurntablePlay)[0].bodyJson["play_num"], Value("1"));
    driver->advance(0.5);
    const auto chain = driver->presentedChain();
    // Three deep, with the landscape prize dialog last.
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_NE(dynamic_cast<PopLandesDialog*>(chain.back()), nullptr);
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_812x375_prizes.png")));
}

TEST_F(ResourcePavilionViewTest, WheelTabsAt960x540AndTheOddsPopUpClosesEverything) {
    open({960, 540});
    const LandscapePavilionViews& v = pavilion->views();
    driver->tap(*v.CjzpBtn);
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 1));
    EXPECT_EQ(v.cjzp.ysbj_key_num_label->text(), "5");
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_960x540_tab3.png")));
    driver->tap(*v.cjzp.d_lc);
    driver->advance(1.0);
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_960x540_midspin.png")));
    driver->advance(2.5);

    driver->tap(*v.cjzp.gz);
    driver->advance(0.5);
    ASSERT_EQ(driver->presentedChain().size(), 3u);
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_960x540_odds.png")));
    // A tap at (20,20) closes the odds pop-up and the pavilion with it, leaving only the first of
    // the chain.
    driver->tap(oskit::ui::Point{20, 20});
    driver->advance(0.5);
    EXPECT_EQ(driver->presentedChain().size(), 1u);
}

}  // namespace

// (A list with an entry of the wrong type is refused whole: PavilionRequestsTest.)
TEST_F(ResourcePavilionViewTest, TouchingAnActivityLoadsItsDetail) {
    script(
        FakeOperatorServer::kSourceActList,
        Value::dictionary(
            {{"list",
              Value::array(
                  {Value::dictionary({{"activity_id", 301}, {"price", "6"}, {"title", "成长资源包"}}),
                   Value::dictionary({{"activity_id", 302}, {"price", "30"}, {"title", "豪华资源包"}})})}}));
    open({812, 375});
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    const LandscapePavilionViews& v = pavilion->views();
    ASSERT_EQ(v.ZygrightCollection->numberOfItems(0), 2);
    auto second = std::dynamic_pointer_cast<ZyglandesLeftCell>(v.ZygrightCollection->cellForItem({0, 1}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Title_label().text(), "豪华资源包");
    // Price "30" is shown with two decimals and 元.
    EXPECT_EQ(second->good_pric().text(), "30.00元");
    EXPECT_EQ(frame(*second).size, oskit::ui::Size(95, 95));

    // The touch itself (the highlight) asks for that activity's detail, with the id as the list gave it.
    ASSERT_TRUE(driver->tap(*second));
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 2));
    EXPECT_EQ(server.received(FakeOperatorServer::kSourceActInfo).back().bodyJson["activity_id"], Value(302));
    EXPECT_EQ(pavilion->zygxq_activity_id(), Value(302));
    // One request came from the open and one from the touch.
    EXPECT_EQ(server.count(FakeOperatorServer::kSourceActInfo), 2u) << "one request per touch";

    // A claimed activity, then one whose pair the button does not list: the button starts over.
    for (const auto& [isBuy, isReceive, title, enabled] :
         {std::tuple{1, 1, "已领取", false}, std::tuple{0, 1, "购买", true}}) {
        SCOPED_TRACE(title);
        script(FakeOperatorServer::kSourceActInfo,
               Value::dictionary(
                   {{"is_buy", isBuy}, {"is_receive", isReceive}, {"rootlist", Value::array({})}}));
        const std::size_t before = server.count(FakeOperatorServer::kSourceActInfo);
        ASSERT_TRUE(driver->tap(*second));
        ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, before + 1));
        EXPECT_EQ(v.ZygBtnPay->title(oskit::ui::Normal), title);
        EXPECT_EQ(v.ZygBtnPay->isUserInteractionEnabled(), enabled);
        EXPECT_EQ(v.zyg_info_ljlq_info->text(), "") << "no root goods";
    }
}

TEST_F(ResourcePavilionViewTest, PrivilegeRowsFillAndKeepOneSetOfConstraintsOverReloads) {
    auto info = [](int id, int isBuy, const char* goods) {
        return Value::dictionary(
            {{"activity_id", id},
             {"is_buy", isBuy},
             {"is_receive", 0},
             {"end_time", 0},
             {"rootlist", Value::array({Value::dictionary(
                              {{"goodsname", goods}, {"goodsnum", 10}, {"goodsid", 9}, {"price", "12"}})})},
             {"sublist", Value::array({Value::dictionary({{"goodsname", "金币"}, {"goodsnum", 200}})})}});
    };
    script(FakeOperatorServer::kPrivilegeActList,
           Value::dictionary(
               {{"list", Value::array({Value::dictionary({{"activity_id", 41},
                                                          {"title", "月卡特权"},
                                                          {"price", "12"},
                                                          {"activity_info", info(41, 0, "钻石")}}),
                                       Value::dictionary({{"activity_id", 42},
                                                          {"title", "至尊特权"},
                                                          {"price", "68"},
                                                          {"activity_info", info(42, 1, "坐骑")}})})}}));
    open({812, 375});
    const LandscapePavilionViews& v = pavilion->views();
    driver->tap(*v.ZztqpBtn);
    ASSERT_TRUE(answered(FakeOperatorServer::kPrivilegeActList, 1));
    EXPECT_EQ(pavilion->itemCrity(), 4);
    ASSERT_EQ(v.zztq_tableview->numberOfRows(0), 2);
    auto row = [&](int i) {
        return std::dynamic_pointer_cast<ZztqLandsCell>(v.zztq_tableview->cellForRow({0, i}));
    };
    ASSERT_NE(row(1), nullptr);
    EXPECT_EQ(row(0)->title_label().text(), "月卡特权");
    EXPECT_EQ(row(1)->title_label().text(), "至尊特权");
    // Constraint counts after the first configure, compared after three reloads to show that
    // reusing a row adds none.
    const std::size_t rootSet = row(0)->root_view().layoutConstraints().size();
    const std::size_t buttonSet = row(0)->btn_isbug().layoutConstraints().size();
    // The row is as wide as the pane, 135 high, with its button 47 down and 10 in from the right.
    const Rect pane = frame(*v.rootZztqView);
    const Rect root = frame(row(0)->root_view());
    EXPECT_EQ(root.size, oskit::ui::Size(pane.size.width, 135));
    EXPECT_EQ(frame(row(0)->btn_isbug()),
              Rect(root.origin.x + root.size.width - 130, root.origin.y + 47, 120, 40));
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("landscape_pavilion_812x375_tab4.png")));

    // Each tap on tab 4 reloads the list, so the counts reach 2, 3 and 4.
    for (int reload = 0; reload < 3; ++reload) {
        driver->tap(*v.ZztqpBtn);
        ASSERT_TRUE(answered(FakeOperatorServer::kPrivilegeActList, 2 + reload));
    }
    EXPECT_EQ(row(0)->root_view().layoutConstraints().size(), rootSet);
    EXPECT_EQ(row(0)->btn_isbug().layoutConstraints().size(), buttonSet);
    EXPECT_EQ(row(1)->title_label().text(), "至尊特权");

    // A bought privilege's button claims it.
    script(
        FakeOperatorServer::kReceivePrivilegeGift,
        Value::dictionary(
            {{"goodslist", Value::array({Value::dictionary({{"goods_name", "坐骑"}, {"goods_num", 1}})})}}));
    // Row 1 has is_buy 1, so its button claims instead of ordering, and the receive request
    // carries the numeric id 42.
    driver->tap(row(1)->btn_isbug());
    ASSERT_TRUE(answered(FakeOperatorServer::kReceivePrivilegeGift, 1));
    EXPECT_EQ(server.received(FakeOperatorServer::kReceivePrivilegeGift)[0].bodyJson["activityid"],
              Value(42));
}

TEST_F(ResourcePavilionViewTest, AnOrderResultReloadsNoTab) {
    open({812, 375});
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    const LandscapePavilionViews& v = pavilion->views();
    const char* paths[] = {FakeOperatorServer::kSourceActList, FakeOperatorServer::kSourceActInfo,
                           FakeOperatorServer::kPrivilegeActList};
    // For tab 1 and tab 4 alike: 0.5 s to settle, counts taken, the order result posted, another
    // 0.5 s. No list or detail request may be added.
    for (oskit::ui::Button* tab : {v.ZygBtn.get(), v.ZztqpBtn.get()}) {
        driver->tap(*tab);
        for (int i = 0; i < 25; ++i) {
            loop.runOnce(0.02);
        }
        std::vector<std::size_t> before;
        for (const char* path : paths) {
            before.push_back(server.count(path));
        }
        oskit::NotificationCenter::defaultCenter().post(ShellNotification::kCreatOrderCallBack);
        // A reload would be back over loopback well within this.
        for (int i = 0; i < 25; ++i) {
            loop.runOnce(0.02);
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(server.count(paths[i]), before[i]) << paths[i];
        }
    }
}
