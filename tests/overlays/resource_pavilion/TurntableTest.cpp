// The wheels' spin, their prize slots and what a wheel reply shows, on a window driven on the
// virtual clock.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/resource_pavilion/TurntableDisc.h"
#include "overlays/resource_pavilion/TurntableInfo.h"
#include "overlays/resource_pavilion/TurntableSpin.h"
#include "tests/support/TestArtifacts.h"

namespace {

using oskit::Value;
using Wheel = TurntableSpin::Wheel;

std::vector<Value> prizes(int count) {
    static const char* names[] = {"金币", "钻石", "体力", "强化石", "宝箱", "经验书", "坐骑", "称号", "多余"};
    std::vector<Value> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(Value::dictionary({{"goods_name", names[i % 9]}, {"icon", ""}, {"probability", "10%"}}));
    }
    return list;
}

// Two discs on a 375×667 window; spins report which wheel stopped and with which count.
class TurntableTest : public ::testing::Test {
protected:
    // Both discs get the same background picture and a 260×260 frame, and they are added to the
    // window before being centred. Each disc is then registered with the spin under its wheel, so
    // a tap on a wheel animates only that wheel's view.
    void SetUp() override {
        window->makeKeyAndVisible();
        for (auto* disc : {&welfare, &super}) {
            *disc = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture("gm_resource_lottery_bg"));
            (*disc)->setFrame(oskit::ui::Rect(0, 0, 260, 260));
            window->addSubview(*disc);
        }
        super->setCenter({187.5, 480});
        welfare->setCenter({187.5, 160});
        spin.setDisc(Wheel::Welfare, welfare);
        spin.setDisc(Wheel::Super, super);
    }
    // The random source is restored here so that a constant seed from one test does not carry over
    // into the next one.
    void TearDown() override { oskit::RandomSource::reset(); }
    // Replaces the random source with one that returns n on every draw, so the sector a spin lands
    // on is fixed. With n = 79, for example, the disc stops at 315°.
    void seed(std::uint32_t n) {
        oskit::RandomSource::setSource([n] { return n; });
    }

    // Members are built in the order they are declared. The loop needs the clock, the window needs
    // the loop and the driver needs the window, so moving any of these lines would use a member
    // before it is built.
    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    std::shared_ptr<oskit::ui::Window> window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
    oskit::ui::TestDriver driver{*window};
    std::shared_ptr<oskit::ui::ImageView> welfare, super;
    std::vector<std::pair<Wheel, std::int32_t>> stops;
    // The spin calls this when a spin ends, and each call adds the wheel and its count to stops.
    TurntableSpin spin{[this](Wheel wheel, std::int32_t payNum) { stops.emplace_back(wheel, payNum); }};
};

TEST_F(TurntableTest, EachSectorTakesTenNumbersAndTheDiscEndsFourTurnsOnAtItsAngle) {
    const struct {
        std::uint32_t n;
        std::int32_t degrees;
    } cases[] = {{0, 0}, {9, 0}, {10, 45}, {79, 315}, {80, 0}, {4294967295u, 45}};
    for (const auto& c : cases) {
        EXPECT_EQ(TurntableSpin::angleFor(c.n), c.degrees) << "n = " << c.n;
    }
    // The target is four full turns (8π) plus the sector angle in radians, so 315° adds 7π/4. The
    // value is stored as a float, so the expected value is cast to float before comparing.
    EXPECT_EQ(TurntableSpin::toValueFor(0), static_cast<float>(8 * M_PI));
    EXPECT_EQ(TurntableSpin::toValueFor(315), static_cast<float>(8 * M_PI + 7 * M_PI / 4));

    seed(79);
    ASSERT_TRUE(spin.tap(Wheel::Super, 1, true));
    const oskit::ui::Animation* turn = super->animationForKey(TurntableSpin::kSuperKey);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(spin.circleAngle(), 315);
    EXPECT_EQ(turn->to.scalar(), static_cast<double>(static_cast<float>(8 * M_PI + 7 * M_PI / 4)));
    EXPECT_EQ(turn->duration, 3.0);
    EXPECT_FALSE(turn->removedOnCompletion);
    EXPECT_EQ(welfare->animationForKey(TurntableSpin::kWelfareKey), nullptr);
    // Ease-out: ahead of an even pace at a third of the time.
    driver.advance(1.0);
    // After one of the three seconds, an even pace would have covered a third of the turn. Passing
    // 1.2 times that shows the spin slows down towards its end.
    EXPECT_GT(turn->valueAt(1.0).scalar(), turn->to.scalar() / 3 * 1.2);
    driver.advance(2.5);
    // Ended and kept: the disc shows the sector angle (315° is -45° on screen).
    ASSERT_NE(super->animationForKey(TurntableSpin::kSuperKey), nullptr);
    const oskit::ui::AffineTransform shown = super->presentationTransform();
    // atan2(b, a) reads the rotation actually shown on screen. The angle 8π + 7π/4 comes out as
    // -π/4 there.
    EXPECT_NEAR(std::atan2(shown.b, shown.a), -M_PI / 4, 1e-5);
    EXPECT_EQ(super->transform(), oskit::ui::AffineTransform()) << "the disc's own rotation never changes";
}

TEST_F(TurntableTest, TapsDuringASpinChangeNothingAndOneStopReportsTheSpunWheel) {
    seed(10);
    ASSERT_TRUE(spin.tap(Wheel::Welfare, 5, true));
    EXPECT_TRUE(spin.isAnimation());
    driver.advance(1.0);
    const double midway = welfare->presentationTransform().b;
    EXPECT_NE(midway, 0) << "turning";

    // A second tap of either wheel, allowed or not, neither restarts nor changes the count.
    bool refused = false;
    // While a spin runs, every tap returns false and changes nothing. The refusal callback does
    // not run, the count stays 5 and the super wheel gets no animation.
    EXPECT_FALSE(spin.tap(Wheel::Welfare, 1, true));
    EXPECT_FALSE(spin.tap(Wheel::Super, 1, false, [&] { refused = true; }));
    EXPECT_FALSE(refused);
    EXPECT_EQ(spin.payNum(), 5);
    EXPECT_EQ(super->animationForKey(TurntableSpin::kSuperKey), nullptr);

    driver.advance(2.5);
    EXPECT_FALSE(spin.isAnimation());
    ASSERT_EQ(stops.size(), 1u) << "one draw at the end";
    // The stop callback reports the wheel that was tapped and the count it was given.
    EXPECT_EQ(stops[0], std::make_pair(Wheel::Welfare, 5)) << "the wheel that was spun, whatever shows now";

    // Idle again: a refused tap keeps its count and spins nothing; the next spin replaces the held one.
    EXPECT_FALSE(spin.tap(Wheel::Welfare, 1, false, [&] { refused = true; }));
    EXPECT_TRUE(refused);
    EXPECT_EQ(spin.payNum(), 1);
    seed(79);
    ASSERT_TRUE(spin.tap(Wheel::Welfare, 1, true));
    // The new spin uses the same animation key, so it replaces the animation kept from the last
    // spin instead of adding a second one.
    EXPECT_EQ(welfare->animationKeys().size(), 1u);
    driver.advance(3.1);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1], std::make_pair(Wheel::Welfare, 1));
}

// Writes images of the discs at rest and 0.6 seconds into a welfare spin. The test only checks
// that each image was written.
TEST_F(TurntableTest, ScreensAtRestAndMidSpinShowTheSlots) {
    TurntableDisc top(welfare, TurntableDisc::portrait());
    TurntableDisc bottom(super, TurntableDisc::landscapeSuper());
    top.fill(prizes(8), 260);
    bottom.fill(prizes(8), 260);
    driver.settle();
    EXPECT_TRUE(driver.writePng(testsupport::artifactPath("turntable_discs_rest.png")));
    seed(30);
    spin.tap(Wheel::Welfare, 1, true);
    driver.advance(0.6);
    EXPECT_TRUE(driver.writePng(testsupport::artifactPath("turntable_discs_midspin.png")));
}

TEST_F(TurntableTest, SlotsAreMadeOnceAndAShortListFillsOnlyItsOwn) {
    TurntableDisc disc(welfare, TurntableDisc::portrait());
    for (int fill = 0; fill < 3; ++fill) {
        disc.fill(prizes(8), 260);
    }
    // Filling three times reuses the same slots, leaving eight labels and eight icons. Slot 7
    // shows the eighth name in the helper's list.
    EXPECT_EQ(welfare->subviews().size(), 16u) << "eight names and eight icons after three fills";
    EXPECT_EQ(disc.label(7).text(), "称号");

    // Six prizes show six slots (twelve subviews), and nine prizes show only the first eight.
    disc.fill(prizes(6), 260);
    EXPECT_EQ(disc.slotsShown(), 6u);
    EXPECT_EQ(welfare->subviews().size(), 12u);
    disc.fill(prizes(9), 260);
    EXPECT_EQ(welfare->subviews().size(), 16u) << "a longer list shows its first eight";

    // Slot 2 points right: its name reaches 3H/5 + 12 outward from the centre and its icon's centre
    // sits 68 points out; each fill starts from the same geometry.
    const oskit::ui::Rect name = disc.label(2).frame();
    // On a 260-point disc the centre is at 130. Slot 2 points right, so its name starts at the
    // centre and is 3 × 260 / 5 + 12 = 168 wide.
    EXPECT_NEAR(name.origin.x, 130, 1e-6);
    EXPECT_NEAR(name.size.width, 3 * 260 / 5.0 + 12, 1e-6);
    const oskit::ui::Rect icon = disc.icon(2).frame();
    // The icon's centre lies 68 points right of the disc's centre (x = 198) and level with it (y =
    // 130).
    EXPECT_NEAR(icon.origin.x + icon.size.width / 2, 130 + 68, 1e-6);
    EXPECT_NEAR(icon.origin.y + icon.size.height / 2, 130, 1e-6);
}

TEST(TurntableInfoTest, ChestFillAndBadgeFollowTargetAndPlays) {
    const struct {
        std::int32_t target, played, y;
        bool full;
    } cases[] = {{30, 12, 100, false}, {30, 30, 0, true}, {0, 0, 0, true},       {0, 7, 0, true},
                 {30, 45, 0, true},    {3, 1, 107, false}, {30, -2147483647, 0, false}};
    for (const auto& c : cases) {
        const TurntableInfo::Chest chest = TurntableInfo::chest(c.target, c.played);
        EXPECT_EQ(chest.y, c.y) << c.target << "/" << c.played;
        EXPECT_EQ(chest.full, c.full) << c.target << "/" << c.played;
    }
    // The text shows the target first, then the plays, separated by " / ".
    EXPECT_EQ(TurntableInfo::chestText(30, 12), "30 / 12");
    // Each title is followed by " \n". An empty array, or a value that is not an array, gives an
    // empty string.
    EXPECT_EQ(TurntableInfo::winnersText(Value::array({Value::dictionary({{"title", "甲 抽中 钻石"}}),
                                                       Value::dictionary({{"title", "乙 抽中 金币"}})})),
              "甲 抽中 钻石 \n乙 抽中 金币 \n");
    EXPECT_EQ(TurntableInfo::winnersText(Value::array({})), "");
    EXPECT_EQ(TurntableInfo::winnersText(Value("not a list")), "");
}

}  // namespace
