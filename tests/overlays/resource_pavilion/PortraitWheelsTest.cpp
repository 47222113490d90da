// The portrait pavilion's two wheel tabs end to end: the fake operator server on loopback, the
// window on the virtual clock, a seeded random source, pictures under test-artifacts.

#include <string>

#include "oskit/foundation/RandomSource.h"
#include "overlays/gift_pack/PopDialog.h"
#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "tests/overlays/resource_pavilion/PavilionScreenFixture.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;
using Wheel = PavilionWheels::Wheel;

class PortraitWheelsTest : public PavilionScreenTest {
protected:
    void SetUp() override {
        PavilionScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        oskit::RandomSource::setSource([] { return 30u; });
        scriptDemo();
    }
    void TearDown() override {
        PavilionScreenTest::TearDown();
        oskit::RandomSource::reset();
    }
    static Value wheel(int activity, Value left) {
        Value prizes{oskit::ValueArray()};
        for (const char* name : {"钻石", "金币", "体力药水", "经验书", "强化石", "宝箱钥匙", "坐骑碎片", "传说称号"}) {
            prizes.append(Value::dictionary({{"goods_name", name}, {"icon", ""}, {"probability", "5%"}}));
        }
        return Value::dictionary({{"activity_id", activity},
                                  {"turntable_num", std::move(left)},
                                  {"prop_list", prizes},
                                  {"current_target_num", 30},
                                  {"total_played_num", 12},
                                  {"win_list", Value::array({Value::dictionary({{"title", "玩家阿青 抽中 钻石*60"}})})}});
    }
};

TEST_F(PortraitWheelsTest, BothWheelsLoadAndTheWelfareDrawGoesOutOnceAtTheSpinsEnd) {
    script(FakeOperatorServer::kWelfareTurntableActInfo, wheel(501, "3"));
    script(FakeOperatorServer::kSuperTurntableActInfo, wheel(502, 7));
    script(FakeOperatorServer::kWelfareTurntablePlay,
           Value::dictionary({{"goodslist", Value::array({Value::dictionary({{"goods_name", "钻石"}, {"goods_num", 60}})})}}));
    open({375, 667});
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    const PavilionViews& v = pavilion->views();

    ASSERT_TRUE(driver->tap(*v.zyg_cjzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 1));
    EXPECT_EQ(v.cjzp.ysbj_key_num_label->text(), "7");
    EXPECT_EQ(pavilion->wheels().prizes(Wheel::Super).size(), 8u);
    // 12 of 30 played: the chest is not full, so its badge hides and a tap only toasts.
    EXPECT_TRUE(v.cjzp.bx_hd->isHidden());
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

    ASSERT_TRUE(driver->tap(*v.flzp.btn_o));
    EXPECT_TRUE(pavilion->wheels().spin().isAnimation());
    driver->advance(1.0);
    // A second tap while it turns changes nothing.
    ASSERT_TRUE(driver->tap(*v.flzp.btn_w));
    EXPECT_TRUE(driver->writePng(artifact("pavilion_welfare_wheel_midspin_375x667.png")));
    EXPECT_EQ(server.count(FakeOperatorServer::kWelfareTurntablePlay), 0u) << "nothing drawn before the end";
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
    EXPECT_EQ(pavilion->wheels().zpDateArray().count(), 1u);
    EXPECT_TRUE(driver->writePng(artifact("pavilion_welfare_prizes_375x667.png")));
}

TEST_F(PortraitWheelsTest, WelfareWheelWithNoDrawLeftAlertsAndDrawsNothing) {
    script(FakeOperatorServer::kWelfareTurntableActInfo, wheel(501, 0));
    open({375, 667});
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_flzp));
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 1));
    ASSERT_TRUE(driver->tap(*pavilion->views().flzp.btn_o));
    driver->advance(3.5);
    EXPECT_NE(driver->findText(PavilionWheels::kTooFewPortrait), nullptr);
    EXPECT_FALSE(pavilion->wheels().spin().isAnimation());
    EXPECT_EQ(server.count(FakeOperatorServer::kWelfareTurntablePlay), 0u);
}

}  // namespace
