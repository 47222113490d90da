// Both forms' wheels against the fake operator server on loopback, on a window driven on the
// virtual clock: loading, the draw checks, the draw after the spin, and the chest.

#include "overlays/resource_pavilion/PavilionWheels.h"

#include <memory>
#include <string>
#include <vector>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "overlays/resource_pavilion/PavilionRequests.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "tests/overlays/resource_pavilion/LoopbackReplies.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;
using Wheel = PavilionWheels::Wheel;

// Builds count prize entries, each with an empty icon and 1% odds. The index in each name keeps
// every entry distinct. info passes 8 unless told otherwise, so a default load fills eight slots.
Value prizeList(int count) {
    Value list{oskit::ValueArray()};
    for (int i = 0; i < count; ++i) {
        list.append(Value::dictionary({{"goods_name", "奖品" + std::to_string(i)}, {"icon", ""}, {"probability", "1%"}}));
    }
    return list;
}

// Each test gets its own virtual clock, a run loop on it, a network manager on that loop and a 375
// by 667 window, all as members. Only the shared manager and the random source are installed
// globally, so SetUp and TearDown must set and clear them.
class PavilionWheelsTest : public OperatorServerTest {
protected:
    void SetUp() override {
        OperatorServerTest::SetUp();
        // Stops before installing the shared manager and the random source when the base setup has
        // already failed fatally.
        if (HasFatalFailure()) {
            return;
        }
        QYNetWorkManager::setSharedManager(&manager);
        // The random source returns 30 on every call, so whatever the wheels take from it is the
        // same on every run.
        oskit::RandomSource::setSource([] { return 30u; });
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The wheels are destroyed first, while the shared manager and the base fixture's server
        // are still in place. The globals are then put back so later tests do not see this test's
        // source or manager.
        wheels.reset();
        oskit::RandomSource::reset();
        QYNetWorkManager::setSharedManager(nullptr);
        OperatorServerTest::TearDown();
    }

    // The form's wheels on plain views; super has its chest.
    void make(PavilionWheels::Form form) {
        // The hooks record what the wheels report. Won goods go into won, and alerts and toasts go
        // into messages with an alert: or toast: prefix, so a test can tell which way a form
        // spoke. The toast duration is dropped. Calling make again replaces the previous wheels
        // and their views.
        wheels = std::make_unique<PavilionWheels>(
            form, PavilionWheels::Hooks{[this](const Value& goods) { won.push_back(goods); },
                                        [this](const std::string& m) { messages.push_back("alert:" + m); },
                                        [this](const std::string& m, double) { messages.push_back("toast:" + m); }});
        // Both wheels get a 260 by 260 disc and labels for the draws left and the winners. Only
        // the super wheel gets the chest fill, badge and counts, with the fill starting at y 160
        // and 160 high. Only the disc is added to the window.
        for (Wheel wheel : {Wheel::Welfare, Wheel::Super}) {
            PavilionWheels::Views v;
            v.background = std::make_shared<oskit::ui::View>(oskit::ui::Rect(0, 0, 260, 260));
            v.disc = std::make_shared<oskit::ui::ImageView>();
            v.disc->setFrame(oskit::ui::Rect(0, 0, 260, 260));
            v.drawsLeft = std::make_shared<oskit::ui::Label>();
            v.winners = std::make_shared<oskit::ui::Label>();
            if (wheel == Wheel::Super) {
                v.chestFill = std::make_shared<oskit::ui::View>(oskit::ui::Rect(3, 160, 10, 160));
                v.chestBadge = std::make_shared<oskit::ui::View>();
                v.chestCounts = std::make_shared<oskit::ui::Label>();
            }
            window->addSubview(v.disc);
            // The bool index puts the welfare views at 0 and the super views at 1, which is how
            // the tests address them.
            views[wheel == Wheel::Super] = v;
            wheels->attach(wheel, v);
        }
    }
    // Queues a success reply for path, code 1 with the message success, carrying data.
    void script(const char* path, Value data) {
        server.reply(path, FakeOperatorServer::envelope(1, "success", std::move(data)));
    }
    // Builds one load reply. The draws left go as a string and the winner list has one line. The
    // chest stands at 12 played of a 30 target unless a test overrides total_played_num.
    static Value info(int activity, int left, int prizes = 8) {
        return Value::dictionary({{"activity_id", activity},
                                  {"turntable_num", std::to_string(left)},
                                  {"prop_list", prizeList(prizes)},
                                  {"win_list", Value::array({Value::dictionary({{"title", "甲 抽中 奖品1"}})})},
                                  {"current_target_num", 30},
                                  {"total_played_num", 12}});
    }
    // Loads both wheels with these draws left.
    void loadBoth(int welfareLeft, int superLeft) {
        script(FakeOperatorServer::kWelfareTurntableActInfo, info(501, welfareLeft));
        script(FakeOperatorServer::kSuperTurntableActInfo, info(502, superLeft));
        // Counting before loading makes each wait relative. For example, on the third call in a
        // loop the welfare path has already been answered twice, so the wait is for the third
        // answer.
        const std::size_t w = server.count(FakeOperatorServer::kWelfareTurntableActInfo);
        const std::size_t s = server.count(FakeOperatorServer::kSuperTurntableActInfo);
        wheels->load(Wheel::Welfare);
        wheels->load(Wheel::Super);
        ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, w + 1));
        ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, s + 1));
    }
    // Hands the wait to answeredOver, with this fixture's loop and server.
    bool answered(const std::string& path, std::size_t count) { return answeredOver(loop, server, path, count); }
    // Gives one entry per request received on path, in order, as play_num@activity_id. A single
    // welfare draw gives 1@501.
    std::vector<std::string> playNums(const char* path) const {
        std::vector<std::string> nums;
        for (const auto& r : server.received(path)) {
            nums.push_back(r.bodyJson["play_num"].description() + "@" + r.bodyJson["activity_id"].description());
        }
        return nums;
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    QYNetWorkManager manager{loop};
    std::shared_ptr<oskit::ui::Window> window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
    oskit::ui::TestDriver driver{*window};
    std::unique_ptr<PavilionWheels> wheels;
    PavilionWheels::Views views[2];
    std::vector<Value> won;
    std::vector<std::string> messages;
};

TEST_F(PavilionWheelsTest, AReplyFillsTheWheelAndTheChestAndRefillsKeepEightSlots) {
    make(PavilionWheels::Form::Portrait);
    // Loading three times checks that each fill replaces the slots rather than adding to them. The
    // super wheel loads with no draws left and still fills.
    for (int i = 0; i < 3; ++i) {
        loadBoth(2, 0);
    }
    // Sixteen subviews for eight prizes means two per slot. The fill below with six prizes leaves
    // 12, so the count follows the latest list only.
    EXPECT_EQ(views[0].disc->subviews().size(), 16u) << "eight slots after three fills";
    EXPECT_EQ(views[0].drawsLeft->text(), "2");
    EXPECT_EQ(views[0].winners->text(), "甲 抽中 奖品1 \n");
    EXPECT_EQ(wheels->activityId(Wheel::Super), 502);
    // The counts read target, then played: 30 / 12. At 12 of 30 the fill sits at y 100 and the
    // badge is hidden, as the chest is not full.
    EXPECT_EQ(views[1].chestCounts->text(), "30 / 12");
    EXPECT_EQ(views[1].chestFill->frame(), oskit::ui::Rect(3, 100, 10, 160));
    EXPECT_TRUE(views[1].chestBadge->isHidden());

    script(FakeOperatorServer::kWelfareTurntableActInfo, info(501, 2, 6));
    wheels->load(Wheel::Welfare);
    // The three loads above answered the welfare path three times, so this fill is the fourth
    // answer.
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 4));
    EXPECT_EQ(views[0].disc->subviews().size(), 12u) << "six prizes, six slots";
}

TEST_F(PavilionWheelsTest, TheSpunWheelDrawsOnceAtTheEndOfItsSpin) {
    make(PavilionWheels::Form::Portrait);
    loadBoth(2, 0);
    script(FakeOperatorServer::kWelfareTurntablePlay,
           Value::dictionary({{"goodslist", Value::array({Value::dictionary({{"goods_name", "奖品3"}})})}}));

    // The tap starts a spin. One second in it is still turning, so the taps below land mid-spin.
    wheels->tapDraw(Wheel::Welfare, 1);
    driver.advance(1.0);
    // Another tap, also on the other wheel (a tab switched meanwhile), changes nothing.
    wheels->tapDraw(Wheel::Welfare, 5);
    wheels->tapDraw(Wheel::Super, 5);
    EXPECT_EQ(wheels->spin().payNum(), 1);
    // Another 2.1 seconds carries the clock past the spin's end. Only then does the single play
    // request go out, for activity 501, and nothing reaches the super path.
    driver.advance(2.1);
    ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntablePlay, 1));
    EXPECT_EQ(playNums(FakeOperatorServer::kWelfareTurntablePlay), std::vector<std::string>{"1@501"});
    EXPECT_EQ(server.count(FakeOperatorServer::kSuperTurntablePlay), 0u);
    // The won hook gets one value holding the server's goods list, whose single entry gives a
    // count of 1.
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0].count(), 1u);
    EXPECT_TRUE(answered(FakeOperatorServer::kWelfareTurntableActInfo, 2)) << "the welfare wheel reloads";
}

// Each case rebuilds the wheels, loads both with the same draws left, then taps. Portrait refuses
// a tap asking for more than is left with an alert, and landscape refuses it with a toast. When
// the count covers the tap, both forms spin and say nothing.
TEST_F(PavilionWheelsTest, EachFormChecksTheDrawsLeftItsOwnWay) {
    const struct {
        const char* name;
        PavilionWheels::Form form;
        Wheel wheel;
        int left;
        int payNum;
        bool spins;
        const char* message;
    } cases[] = {
        {"portrait welfare, none left", PavilionWheels::Form::Portrait, Wheel::Welfare, 0, 1, false,
         "alert:当前抽奖次数不足"},
        {"portrait welfare five with four", PavilionWheels::Form::Portrait, Wheel::Welfare, 4, 5, false,
         "alert:当前抽奖次数不足"},
        {"portrait welfare one with one", PavilionWheels::Form::Portrait, Wheel::Welfare, 1, 1, true,
         nullptr},
        {"portrait super, none left", PavilionWheels::Form::Portrait, Wheel::Super, 0, 1, false,
         "alert:当前抽奖次数不足"},
        {"portrait super five with five", PavilionWheels::Form::Portrait, Wheel::Super, 5, 5, true, nullptr},
        {"landscape, none left", PavilionWheels::Form::Landscape, Wheel::Welfare, 0, 1, false,
         "toast:抽奖次数不足！"},
        {"landscape five with four", PavilionWheels::Form::Landscape, Wheel::Super, 4, 5, false,
         "toast:抽奖次数不足！"},
        {"landscape one with four", PavilionWheels::Form::Landscape, Wheel::Super, 4, 1, true, nullptr},
        {"landscape five with five", PavilionWheels::Form::Landscape, Wheel::Welfare, 5, 5, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.form);
        messages.clear();
        loadBoth(c.left, c.left);
        wheels->tapDraw(c.wheel, c.payNum);
        EXPECT_EQ(wheels->spin().isAnimation(), c.spins);
        EXPECT_EQ(wheels->spin().payNum(), c.payNum) << "kept, also when refused";
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // Runs past any spin the case started before the next case rebuilds the wheels.
        driver.advance(3.1);
    }

    // Before its count has come the portrait super wheel leaves the check to the server; the
    // welfare wheel, as always, asks for one draw left.
    make(PavilionWheels::Form::Portrait);
    wheels->tapDraw(Wheel::Welfare, 1);
    EXPECT_FALSE(wheels->spin().isAnimation());
    wheels->tapDraw(Wheel::Super, 5);
    EXPECT_TRUE(wheels->spin().isAnimation());
}

// What the server refuses (a draw, the chest) shows its reason in the form's way; nothing is won.
TEST_F(PavilionWheelsTest, ARefusedDrawOrChestShowsTheServersReason) {
    // Each form loads with five left, so both taps pass the local check and reach the server. The
    // server answers code 0, once with a reason and once with an empty one.
    for (PavilionWheels::Form form : {PavilionWheels::Form::Portrait, PavilionWheels::Form::Landscape}) {
        const std::string how = form == PavilionWheels::Form::Portrait ? "alert:" : "toast:";
        SCOPED_TRACE(how);
        make(form);
        messages.clear();
        loadBoth(5, 5);
        server.reply(FakeOperatorServer::kWelfareTurntablePlay,
                     FakeOperatorServer::envelope(0, "活动已结束"));
        server.reply(FakeOperatorServer::kSuperTurntablePlay, FakeOperatorServer::envelope(0, ""));
        // Counting before the taps keeps the waits relative, because the second form runs after
        // the first has already drawn.
        const std::size_t welfare = server.count(FakeOperatorServer::kWelfareTurntablePlay);
        const std::size_t super = server.count(FakeOperatorServer::kSuperTurntablePlay);
        wheels->tapDraw(Wheel::Welfare, 5);
        driver.advance(3.1);
        ASSERT_TRUE(answered(FakeOperatorServer::kWelfareTurntablePlay, welfare + 1));
        wheels->tapDraw(Wheel::Super, 1);
        driver.advance(3.1);
        ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntablePlay, super + 1));
        // The messages arrive in order, welfare then super, each with the form's prefix. The empty
        // reason is replaced by PavilionRequests::kNoReason.
        EXPECT_EQ(messages, (std::vector<std::string>{how + "活动已结束", how + PavilionRequests::kNoReason}))
            << "a refusal without a reason says the server failed";
        EXPECT_TRUE(won.empty());
    }

    make(PavilionWheels::Form::Portrait);
    messages.clear();
    // Raising total_played_num to the 30 target fills the chest, so its badge shows and a tap
    // sends the claim. The server's code 0 reason then comes back as an alert.
    Value full = info(502, 0);
    full.set("total_played_num", 30);
    script(FakeOperatorServer::kSuperTurntableActInfo, full);
    const std::size_t loads = server.count(FakeOperatorServer::kSuperTurntableActInfo);
    wheels->load(Wheel::Super);
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, loads + 1));
    ASSERT_FALSE(views[1].chestBadge->isHidden());
    server.reply(FakeOperatorServer::kReveiveSuperCumulativeReward,
                 FakeOperatorServer::envelope(0, "已领取"));
    wheels->tapChest();
    ASSERT_TRUE(answered(FakeOperatorServer::kReveiveSuperCumulativeReward, 1));
    EXPECT_EQ(messages, std::vector<std::string>{"alert:已领取"});
}

TEST_F(PavilionWheelsTest, TheChestClaimsOnlyWhenFull) {
    make(PavilionWheels::Form::Portrait);
    // With 12 of 30 played the chest is not full. A tap only toasts, and the claim count at the
    // end shows it sent nothing.
    loadBoth(0, 0);
    wheels->tapChest();
    EXPECT_EQ(messages, std::vector<std::string>{"toast:宝箱能量未满"});

    Value full = info(502, 0);
    full.set("total_played_num", 30);
    script(FakeOperatorServer::kSuperTurntableActInfo, full);
    wheels->load(Wheel::Super);
    ASSERT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 2));
    EXPECT_FALSE(views[1].chestBadge->isHidden());
    // A full chest puts the fill at y 0, against y 100 at 12 of 30.
    EXPECT_EQ(views[1].chestFill->frame().origin.y, 0);
    script(FakeOperatorServer::kReveiveSuperCumulativeReward,
           Value::dictionary({{"goodslist", Value::array({Value::dictionary({{"goods_name", "钻石"}})})}}));
    wheels->tapChest();
    ASSERT_TRUE(answered(FakeOperatorServer::kReveiveSuperCumulativeReward, 1));
    // The claim carries play_num 1 as a number.
    EXPECT_EQ(server.received(FakeOperatorServer::kReveiveSuperCumulativeReward)[0].bodyJson["play_num"], Value(1));
    EXPECT_EQ(won.size(), 1u);
    // loadBoth made one answer on this path and the load above a second, so the reload after the
    // claim is the third.
    EXPECT_TRUE(answered(FakeOperatorServer::kSuperTurntableActInfo, 3)) << "the super wheel reloads";
    // Only one claim reached the server, so the earlier tap on the unfilled chest sent none.
    EXPECT_EQ(server.count(FakeOperatorServer::kReveiveSuperCumulativeReward), 1u);
}

}  // namespace
