// The portrait pavilion's two wheel tabs end to end: the fake operator server on loopback, the
// window on the virtual clock, a seeded random source, pictures under test-artifacts.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "overlays/gift_pack/PopDialog.h"
#include "overlays/resource_pavilion/PizViewController.h"
#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "tests/overlays/resource_pavilion/PavilionScreenFixture.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;
using tavix::test::valueReply;
using Wheel = PavilionWheels::Wheel;

// Builds on the pavilion screen fixture and scripts its demo replies once the base setup has not
// failed fatally. Tests then override the wheel paths with script or replyWith.
class PortraitWheelsTest : public PavilionScreenTest {
protected:
    void SetUp() override {
        PavilionScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scriptDemo();
    }
    // left is a Value so a test can send turntable_num as text or as a number; both show the same
    // in the key label. Prize i has odds i + 1 percent. Activity 502 takes the super names, and
    // any other id takes the welfare names.
    static Value wheel(int activity, Value left, int played = 12) {
        // The two wheels offer different prizes, so a list shown for the wrong wheel shows.
        static const char* const welfare[] = {"钻石", "金币", "体力药水", "经验书", "强化石", "宝箱钥匙", "坐骑碎片", "传说称号"};
        static const char* const super[] = {"神兵", "至尊钻石", "金币", "龙魂", "强化石", "神秘宝箱", "坐骑", "限定时装"};
        Value prizes{oskit::ValueArray()};
        for (int i = 0; i < 8; ++i) {
            prizes.append(Value::dictionary({{"goods_name", activity == 502 ? super[i] : welfare[i]},
                                             {"icon", ""},
                                             {"probability", std::to_string(i + 1) + "%"}}));
        }
        return Value::dictionary({{"activity_id", activity},
                                  {"turntable_num", std::move(left)},
                                  {"prop_list", prizes},
                                  {"current_target_num", 30},
                                  {"total_played_num", played},
                                  {"win_list", Value::array({Value::dictionary({{"title", "玩家阿青 抽中 钻石*60"}})})}});
    }
    // Builds the goods in a draw or claim reply, with goods_num 10, 20, 30 and so on by position.
    static Value goodslist(const std::vector<std::string>& names) {
        Value list{oskit::ValueArray()};
        for (std::size_t i = 0; i < names.size(); ++i) {
            list.append(Value::dictionary({{"goods_name", names[i]}, {"goods_num", static_cast<int>(10 * (i + 1))}, {"icon", ""}}));
        }
        return Value::dictionary({{"goodslist", list}});
    }
    static Value success(Value data) { return FakeOperatorServer::envelope(1, "success", std::move(data)); }
    // The reward pop-up on top of the pavilion, or null.
    PopDialog* rewardPopUp() const {
        // The chain is root, pavilion, then whatever is on top. A third entry that is not a
        // PopDialog also gives null.
        const auto chain = driver->presentedChain();
        return chain.size() == 3 ? dynamic_cast<PopDialog*>(chain.back()) : nullptr;
    }
    // Reads each goods_name through description, since the reward pop-up's items come back as
    // Values.
    static std::vector<std::string> names(const std::vector<Value>& goods) {
        std::vector<std::string> out;
        for (const Value& g : goods) {
            out.push_back(g["goods_name"].description());
        }
        return out;
    }
};

TEST_F(PortraitWheelsTest, BothWheelsLoadAndTheWelfareDrawGoesOutOnceAtTheSpinsEnd) {
    script(FakeOperatorServer::kWelfareTurntableActInfo, wheel(501, "3"));
    script(FakeOperatorServer::kSuperTurntableActInfo, wheel(502, 7));
    script(FakeOperatorServer::kWelfareTurntablePlay,
           Value::dictionary({{"goodslist", Value::array({Value::dictionary({{"goods_name", "钻石"}, {"goods_num", 60}})})}}));
    open({375, 667});
    // Opening waits for the pavilion's own info before any tab is tapped.
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    const PavilionViews& v = pavilion->views();

    ASSERT_TRUE(driver->tap(*v.zyg_cjzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 1));
    EXPECT_EQ(v.cjzp.ysbj_key_num_label->text(), "7");
    EXPECT_EQ(pavilion->wheels().prizes(Wheel::Super).size(), 8u);
    // 12 of 30 played: the chest is not full, so its badge hides and a tap only toasts.
    EXPECT_TRUE(v.cjzp.bx_hd->isHidden());
    // The fill's top sits at y 100 for 12 of 30 here. It sits at 0 when the chest is full and at
    // 160 once it is emptied.
    EXPECT_EQ(v.cjzp.jdt->frame().origin.y, 100);
    ASSERT_TRUE(driver->tap(*v.cjzp.bx_img));
    EXPECT_NE(driver->findText(PavilionWheels::kChestNotFull), nullptr);
    EXPECT_EQ(server.count(FakeOperatorServer::kReveiveSuperCumulativeReward), 0u);
    driver->advance(1.5);
    EXPECT_TRUE(driver->writePng(artifact("pavilion_super_wheel_375x667.png")));

    ASSERT_TRUE(driver->tap(*v.zyg_flzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 1));
    EXPECT_EQ(v.flzp.ysbj_key_num_label->text(), "3");
    EXPECT_FALSE(v.flzp.hjxx_label->text().empty());
    EXPECT_TRUE(driver->writePng(artifact("pavilion_welfare_wheel_375x667.png")));

    // btn_o asks for one draw and btn_w for five, as the play_num values sent in these tests show.
    // With 3 left, the single draw passes the check and the spin starts.
    ASSERT_TRUE(driver->tap(*v.flzp.btn_o));
    EXPECT_TRUE(pavilion->wheels().spin().isAnimation());
    driver->advance(1.0);
    // A second tap while it turns changes nothing.
    ASSERT_TRUE(driver->tap(*v.flzp.btn_w));
    EXPECT_TRUE(driver->writePng(artifact("pavilion_welfare_wheel_midspin_375x667.png")));
    EXPECT_EQ(server.count(FakeOperatorServer::kWelfareTurntablePlay), 0u) << "nothing drawn before the end";
    // The first second plus 2.1 more take the clock past the spin's end. The one request goes out
    // only then, with play_num as the text 1.
    driver->advance(2.1);
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntablePlay, 1));
    driver->advance(0.5);
    const auto sent = server.received(FakeOperatorServer::kWelfareTurntablePlay);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bodyJson["play_num"], Value("1"));
    EXPECT_EQ(server.count(FakeOperatorServer::kSuperTurntablePlay), 0u);
    // The prizes show in the reward pop-up over the pavilion.
    const auto chain = driver->presentedChain();
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_NE(dynamic_cast<PopDialog*>(chain.back()), nullptr);
    // The wheels keep the server's goods from the last draw, one entry here.
    EXPECT_EQ(pavilion->wheels().zpDateArray().count(), 1u);
    EXPECT_TRUE(driver->writePng(artifact("pavilion_welfare_prizes_375x667.png")));
}

TEST_F(PortraitWheelsTest, WelfareWheelWithNoDrawLeftAlertsAndDrawsNothing) {
    script(FakeOperatorServer::kWelfareTurntableActInfo, wheel(501, 0));
    open({375, 667});
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_flzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 1));
    // With 0 left, the single draw is refused before any spin. At 3.5 seconds a spin would have
    // ended, and still no request went out.
    ASSERT_TRUE(driver->tap(*pavilion->views().flzp.btn_o));
    driver->advance(3.5);
    EXPECT_NE(driver->findText(PavilionWheels::kTooFewPortrait), nullptr);
    EXPECT_FALSE(pavilion->wheels().spin().isAnimation());
    EXPECT_EQ(server.count(FakeOperatorServer::kWelfareTurntablePlay), 0u);
}

// Five draws with three keys would spin for nothing: refused before the spin. A draw the server
// refuses all the same (its count is the last word) shows the server's reason, and the keys stay.
TEST_F(PortraitWheelsTest, FiveDrawsWithFewerKeysAreRefusedAndARefusedDrawShowsTheServersReason) {
    script(FakeOperatorServer::kWelfareTurntableActInfo, wheel(501, "3"));
    // Every welfare draw that reaches the server is refused with a reason, however often it is
    // sent.
    server.replyWith(FakeOperatorServer::kWelfareTurntablePlay, [](const FakeOperatorServer::Received&) {
        return valueReply(FakeOperatorServer::envelope(0, "活动已结束"));
    });
    open({375, 667});
    const PavilionWheelViews& v = pavilion->views().flzp;
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_flzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 1));

    // Five draws against three left are refused locally. There is no spin, the portrait alert
    // shows, and the wheels still hold 5 as the tapped count.
    ASSERT_TRUE(driver->tap(*v.btn_w));
    EXPECT_FALSE(pavilion->wheels().spin().isAnimation());
    driver->advance(0.5);
    EXPECT_NE(driver->findText(PavilionWheels::kTooFewPortrait), nullptr);
    EXPECT_EQ(pavilion->wheels().spin().payNum(), 5) << "the tapped count is kept";
    // Tapping the alert's cancel button closes it before the next draw.
    ASSERT_TRUE(driver->tapText("取消"));
    driver->advance(0.5);

    // A single draw passes the local check and spins for its full time. Only then does it reach
    // the server, which refuses it.
    ASSERT_TRUE(driver->tap(*v.btn_o));
    EXPECT_TRUE(pavilion->wheels().spin().isAnimation());
    driver->advance(3.1);
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntablePlay, 1));
    driver->advance(0.5);
    EXPECT_NE(driver->findText("活动已结束"), nullptr);
    // A refused draw raises no reward pop-up and leaves the key label at 3. The one request on
    // this path is the single draw, since the five never left.
    EXPECT_EQ(rewardPopUp(), nullptr);
    EXPECT_EQ(v.ysbj_key_num_label->text(), "3");
    EXPECT_TRUE(driver->writePng(artifact("pavilion_welfare_draw_refused_375x667.png")));
    EXPECT_EQ(server.count(FakeOperatorServer::kWelfareTurntablePlay), 1u);
}

TEST_F(PortraitWheelsTest, SuperDrawsOfOneAndFiveShowTheServersGoodsAndTheDrawsLeftGoDown) {
    // The server keeps the draws left: a draw spends its play_num and grants as many goods, and
    // one it cannot pay is refused.
    auto left = std::make_shared<std::atomic<int>>(6);
    server.replyWith(FakeOperatorServer::kSuperTurntableActInfo,
                     [left](const FakeOperatorServer::Received&) { return valueReply(success(wheel(502, left->load()))); });
    server.replyWith(FakeOperatorServer::kSuperTurntablePlay, [left](const FakeOperatorServer::Received& r) {
        const int n = r.bodyJson["play_num"].intValue();
        // A play_num above what is left is refused with code 0, without touching the count.
        if (n > left->load()) {
            return valueReply(FakeOperatorServer::envelope(0, "抽奖次数不足"));
        }
        *left -= n;
        std::vector<std::string> won;
        for (int i = 0; i < n; ++i) {
            won.push_back("奖品" + std::to_string(left->load()) + "-" + std::to_string(i));
        }
        return valueReply(success(goodslist(won)));
    });
    open({375, 667});
    const PavilionWheelViews& v = pavilion->views().cjzp;
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_cjzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 1));
    ASSERT_EQ(v.ysbj_key_num_label->text(), "6");

    const struct {
        const char* name;
        bool five;
        std::vector<std::string> goods;  // empty: refused
        const char* leftAfter;
    } draws[] = {
        {"single", false, {"奖品5-0"}, "5"},
        {"five", true, {"奖品0-0", "奖品0-1", "奖品0-2", "奖品0-3", "奖品0-4"}, "0"},
        {"single with none left: refused before it spins", false, {}, "0"},
    };
    // i counts the draws so far, which is also how many play requests the server should have seen.
    for (std::size_t i = 0; i < std::size(draws); ++i) {
        const auto& d = draws[i];
        SCOPED_TRACE(d.name);
        // Taken before the tap, so the reload after a draw is waited for as one more answer.
        const std::size_t loads = server.count(FakeOperatorServer::kSuperTurntableActInfo);
        ASSERT_TRUE(driver->tap(d.five ? *v.btn_w : *v.btn_o));
        if (d.goods.empty()) {
            driver->advance(3.5);
            EXPECT_FALSE(pavilion->wheels().spin().isAnimation());
            EXPECT_NE(driver->findText(PavilionWheels::kTooFewPortrait), nullptr);
            // Two draws went out before this refused one, and i is 2 here.
            EXPECT_EQ(server.count(FakeOperatorServer::kSuperTurntablePlay), i) << "no draw";
            EXPECT_EQ(server.count(FakeOperatorServer::kSuperTurntableActInfo), loads) << "no reload";
            continue;
        }
        EXPECT_TRUE(pavilion->wheels().spin().isAnimation());
        driver->advance(1.0);
        if (i == 0) {
            EXPECT_TRUE(driver->writePng(artifact("pavilion_super_wheel_midspin_375x667.png")));
        }
        driver->advance(2.1);
        ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntablePlay, i + 1));
        // play_num goes as text, 1 or 5.
        EXPECT_EQ(server.received(FakeOperatorServer::kSuperTurntablePlay)[i].bodyJson["play_num"],
                  Value(d.five ? "5" : "1"));
        // The shown tab reloads with the draws the server has left.
        ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, loads + 1));
        driver->advance(0.5);
        PopDialog* popUp = rewardPopUp();
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(names(popUp->ItemdataArray()), d.goods);
        if (d.five) {
            EXPECT_TRUE(driver->writePng(artifact("pavilion_super_prizes_375x667.png")));
        }
        // The pop-up is dismissed through chose_item_Image before the label is read and the next
        // draw starts.
        popUp->chose_item_Image();
        driver->advance(0.5);
        EXPECT_EQ(v.ysbj_key_num_label->text(), d.leftAfter);
    }
    EXPECT_EQ(server.count(FakeOperatorServer::kWelfareTurntablePlay), 0u);
}

TEST_F(PortraitWheelsTest, AWelfareSpinStillDrawsTheWelfareWheelAfterASwitchToTheSuperTab) {
    script(FakeOperatorServer::kWelfareTurntableActInfo, wheel(501, 5));
    script(FakeOperatorServer::kSuperTurntableActInfo, wheel(502, 9));
    script(FakeOperatorServer::kWelfareTurntablePlay, goodslist({"钻石"}));
    open({375, 667});
    const PavilionViews& v = pavilion->views();
    ASSERT_TRUE(driver->tap(*v.zyg_flzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 1));
    // Five draws start on the welfare tab. One second in, the super tab is shown while the wheel
    // still turns.
    ASSERT_TRUE(driver->tap(*v.flzp.btn_w));
    driver->advance(1.0);
    ASSERT_TRUE(driver->tap(*v.zyg_cjzp));
    driver->advance(2.1);
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntablePlay, 1));
    // The draw keeps the activity and count it started with, 501 and 5, both sent as text.
    EXPECT_EQ(server.received(FakeOperatorServer::kWelfareTurntablePlay)[0].bodyJson["activity_id"], Value("501"));
    EXPECT_EQ(server.received(FakeOperatorServer::kWelfareTurntablePlay)[0].bodyJson["play_num"], Value("5"));
    driver->advance(0.5);
    EXPECT_EQ(server.count(FakeOperatorServer::kSuperTurntablePlay), 0u);
    EXPECT_NE(rewardPopUp(), nullptr);
}

TEST_F(PortraitWheelsTest, AFullChestPaysOutItsGoodsAndShowsEmptyAfterTheReload) {
    // The chest starts full at 30 played. The claim sets the count to 0, so every load after the
    // claim shows an empty chest.
    auto played = std::make_shared<std::atomic<int>>(30);
    server.replyWith(FakeOperatorServer::kSuperTurntableActInfo, [played](const FakeOperatorServer::Received&) {
        return valueReply(success(wheel(502, 3, played->load())));
    });
    server.replyWith(FakeOperatorServer::kReveiveSuperCumulativeReward, [played](const FakeOperatorServer::Received&) {
        *played = 0;
        return valueReply(success(goodslist({"至尊钻石", "神秘宝箱"})));
    });
    open({375, 667});
    const PavilionWheelViews& v = pavilion->views().cjzp;
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_cjzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 1));
    EXPECT_FALSE(v.bx_hd->isHidden());
    EXPECT_EQ(v.jdt->frame().origin.y, 0);
    EXPECT_EQ(v.bx_label->text(), "30 / 30");
    EXPECT_TRUE(driver->writePng(artifact("pavilion_super_chest_full_375x667.png")));

    ASSERT_TRUE(driver->tap(*v.bx_img));
    ASSERT_TRUE(answered(FakeOperatorServer::kReveiveSuperCumulativeReward, 1));
    const Value claim = server.received(FakeOperatorServer::kReveiveSuperCumulativeReward)[0].bodyJson;
    EXPECT_EQ(claim["activity_id"], Value("502"));
    // The claim names the super activity as the text 502 and sends play_num as the number 1.
    EXPECT_EQ(claim["play_num"], Value(1));
    // The shown tab reloads, and the super wheel once more.
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 3));
    driver->advance(0.5);
    PopDialog* popUp = rewardPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(names(popUp->ItemdataArray()), (std::vector<std::string>{"至尊钻石", "神秘宝箱"}));
    EXPECT_TRUE(v.bx_hd->isHidden());
    // With 0 played, the fill drops to y 160 and the counts read 30 / 0.
    EXPECT_EQ(v.jdt->frame().origin.y, 160);
    EXPECT_EQ(v.bx_label->text(), "30 / 0");

    // Emptied, the chest only toasts.
    popUp->chose_item_Image();
    driver->advance(0.5);
    EXPECT_TRUE(driver->writePng(artifact("pavilion_super_chest_paid_375x667.png")));
    ASSERT_TRUE(driver->tap(*v.bx_img));
    EXPECT_NE(driver->findText(PavilionWheels::kChestNotFull), nullptr);
    driver->advance(1.5);
    // There is still only the single claim, so the tap on the emptied chest sent nothing.
    EXPECT_EQ(server.count(FakeOperatorServer::kReveiveSuperCumulativeReward), 1u);
}

TEST_F(PortraitWheelsTest, EachOddsMarkListsItsOwnWheelsPrizesAndATapClosesEverything) {
    script(FakeOperatorServer::kWelfareTurntableActInfo, wheel(501, 2));
    script(FakeOperatorServer::kSuperTurntableActInfo, wheel(502, 9));
    // Each mark pairs a wheel with its load path and the first line its odds list must start with.
    // Only the super wheel's pop-up is saved as a picture.
    const struct {
        Wheel wheel;
        const char* path;
        const char* firstLine;
        const char* picture;
    } marks[] = {
        {Wheel::Welfare, FakeOperatorServer::kWelfareTurntableActInfo, "钻石       1% \n", nullptr},
        {Wheel::Super, FakeOperatorServer::kSuperTurntableActInfo, "神兵       1% \n", "pavilion_odds_popup_375x667.png"},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(m.path);
        // The pavilion is opened afresh for each mark, since the tap at the end of the round
        // closes it.
        open({375, 667});
        const PavilionViews& v = pavilion->views();
        const PavilionWheelViews& w = m.wheel == Wheel::Welfare ? v.flzp : v.cjzp;
        // Loads are counted before the tab tap, because in the second round the paths may already
        // have answers.
        const std::size_t loads = server.count(m.path);
        ASSERT_TRUE(driver->tap(m.wheel == Wheel::Welfare ? *v.zyg_flzp : *v.zyg_cjzp));
        ASSERT_TRUE(answered(m.path, loads + 1));
        // wenhao opens the odds pop-up over the pavilion, making a chain of three.
        ASSERT_TRUE(driver->tap(*w.wenhao));
        driver->advance(0.5);
        const auto chain = driver->presentedChain();
        ASSERT_EQ(chain.size(), 3u);
        auto* odds = dynamic_cast<PizViewController*>(chain.back());
        ASSERT_NE(odds, nullptr);
        // The list must match listText over this wheel's own prizes and begin with its first prize
        // at 1%. So the welfare list opens with 钻石 and the super list with 神兵.
        EXPECT_EQ(odds->piz_info().text(), PizViewController::listText(pavilion->wheels().prizes(m.wheel)));
        EXPECT_EQ(odds->piz_info().text().rfind(m.firstLine, 0), 0u) << odds->piz_info().text();
        if (m.picture) {
            EXPECT_TRUE(driver->writePng(artifact(m.picture)));
        }
        // A tap on the heading closes both the pop-up and the pavilion, leaving only the root.
        ASSERT_TRUE(driver->tap(odds->piz_title()));
        driver->advance(0.5);
        EXPECT_EQ(driver->presentedChain().size(), 1u);
        EXPECT_FALSE(shown()) << "the pavilion closes with it";
    }
}

}  // namespace
