// The unlimited-recharge dialogs on a window driven on the virtual clock, over the real operator
// client and the fake operator server on loopback; their pictures at 375 x 667 are kept under
// test-artifacts.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oskit/foundation/NotificationCenter.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/CountDownViewController.h"
#include "overlays/gift_pack/GetPropsViewController.h"
#include "overlays/gift_pack/WxscRequest.h"
#include "overlays/gift_pack/wxdcAddTimeViewController.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/timer.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"
#include "tests/support/TestArtifacts.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;

// The operator routes the dialogs call; the fake server answers each path and counts and keeps
// every request per path.
constexpr const char* kClick = "/v1/game/useinfinitepayactivityclick";
constexpr const char* kOnline = "/v1/game/infinitepayactivityonlinetime";
constexpr const char* kRecharge = "/v1/game/infinitepayactivitycumulativeamount";
constexpr const char* kClaim = "/v1/game/addinfinitepayactivityclick";
constexpr const char* kClaimAll = "/v1/game/addallinfinitepayactivityclick";

// One tier record whose id equals its val; `click` is the tier's state, and only a row with click
// 0 takes touches.
Value tier(const char* title, int val, int click) {
    return Value::dictionary({{"title", title}, {"val", val}, {"click", click}, {"id", val}, {"num", 1}});
}

// A success envelope with code 1; the failure cases build envelopes with code 0 and a message.
Value ok(Value data) {
    return FakeOperatorServer::envelope(1, "ok", std::move(data));
}

class RechargeDialogsTest : public OperatorServerTest {
protected:
    // The base set-up can fail fatally, and then nothing else is set up.
    void SetUp() override {
        OperatorServerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The pictures are copied before any dialog loads its images.
        copyPictures();
        // The shared manager and timer point at fixture members; TearDown clears both before those
        // members are destroyed.
        QYNetWorkManager::setSharedManager(&manager);
        timer::setSharedInstance(&online);
        PreservationData::saveNSStringValueWith("s1", PreservationData::kServerId);
        PreservationData::saveNSStringValueWith("3688", PreservationData::kGameId);
        // No role id stored: it stays out of every body.
        server.reply(kOnline,
                     ok(Value::dictionary(
                         {{"online_time", Value::array({tier("在线30分钟", 30, 0), tier("在线60分钟", 60, 1),
                                                        tier("在线90分钟", 90, 2)})}})));
        // The recharge reply's `sum_amount` is a string, and claim-all sends it back as "250".
        server.reply(kRecharge,
                     ok(Value::dictionary({{"cumulative_amount", Value::array({tier("累充100元", 100, 0)})},
                                           {"sum_amount", "250"}})));
        server.reply(kClaim, ok(Value::dictionary({})));
        server.reply(kClaimAll, ok(Value::dictionary({})));
        // Records the sender of every WxscRequest notification, so a test checks which dialog told
        // the shop; the lambda holds `this`, so TearDown drops `heard` first.
        heard = oskit::NotificationCenter::defaultCenter().observe(
            WxscRequest::kNotificationName, nullptr, [this](const oskit::Notification& note) {
                senders.push_back(WxscRequest::senderOf(note.userInfo));
            });

        // The screen is sized before the window, so dialogs lay out for 375 x 667.
        oskit::ui::Screen::main().setSize({375, 667});
        window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        window->setBackgroundColor(oskit::ui::Color::hex(0x3A6EA5));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
    }
    void TearDown() override {
        // The observer goes first, then the driver before the window it was built on, then the
        // shared pointers into this fixture.
        heard.reset();
        driver.reset();
        window.reset();
        timer::setSharedInstance(nullptr);
        QYNetWorkManager::setSharedManager(nullptr);
        OperatorServerTest::TearDown();
    }

    // The dialogs' pictures from the build's bundle into the test app's.
    void copyPictures() {
        namespace fs = std::filesystem;
        // Each picture is copied at 1x and 2x into the scratch bundle; the error_code overload
        // means a file that cannot be copied is skipped rather than thrown.
        const fs::path built = fs::path(TAVIX_BINARY_DIR) / "resources";
        for (const char* name : {"gm_store_dialog_common_bg", "gm_store_close", "gm_store_wxsc_dialog_bg",
                                 "gm_store_wxsc_dialog_close", "gm_resource_button_bg", "gm_store_wxsc_ylq2",
                                 "gm_store_wxsc_wdc", "gm_store_wxsc_klq"}) {
            for (const std::string suffix : {".png", "@2x.png"}) {
                std::error_code error;
                fs::copy_file(built / (name + suffix), fs::path(scratch / "bundle") / (name + suffix),
                              fs::copy_options::overwrite_existing, error);
            }
        }
    }

    // Presented over the root as the shop presents it.
    template <typename Dialog>
    std::shared_ptr<Dialog> present(std::shared_ptr<Dialog> dialog) {
        // A dim backdrop over the current context keeps the root visible below; the one-second
        // advance on the virtual clock lets the presentation finish before checks.
        dialog->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
        dialog->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        window->rootViewController()->present(dialog, true);
        driver->advance(1);
        driver->settle();
        return dialog;
    }
    std::shared_ptr<wxdcAddTimeViewController> tiers() {
        auto dialog = std::make_shared<wxdcAddTimeViewController>();
        // Activity 42, which appears in every request body.
        dialog->setActivity_id(Value(42));
        return present(dialog);
    }

    // Pumps the loop in real time (replies over loopback) until `done`.
    template <typename Predicate>
    bool pump(Predicate done, double seconds = 20) {
        // The deadline is in real time, because replies come over loopback outside the virtual
        // clock; each turn runs the loop for at most 0.02 s. The result is false if `done` still
        // fails after the deadline.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            loop.runOnce(0.02);
        }
        driver->settle();
        return done();
    }
    // Waits until `path` has been answered `count` times and the answer handled.
    bool answered(const char* path, std::size_t count) {
        // The server counts a request when it arrives, before the client has its reply, so 15 more
        // turns give the client time to handle it. The result says only that the request arrived.
        const bool arrived = pump([&] { return server.count(path) >= count; });
        for (int i = 0; i < 15; ++i) {
            loop.runOnce(0.02);
        }
        driver->settle();
        return arrived;
    }
    Value lastBody(const char* path) {
        auto sent = server.received(path);
        // An empty Value when the path got no request; otherwise the latest body.
        return sent.empty() ? Value() : sent.back().bodyJson;
    }
    WxscLinkCell* row(wxdcAddTimeViewController& dialog, int index) {
        // Null for a row that is not shown.
        return dynamic_cast<WxscLinkCell*>(dialog.mTableview().cellForRow({0, index}).get());
    }

    // Members are built in this order: the clock before the loop, and the loop before the manager
    // and the timer that take it.
    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    QYNetWorkManager manager{loop};
    timer online{loop};
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
    oskit::NotificationCenter::Observation heard;
    std::vector<std::string> senders;
};

TEST_F(RechargeDialogsTest, MinutesOnlineAreWholeMinutesAndAtLeastOne) {
    const struct {
        int seconds;
        const char* minutes;
    } cases[] = {{0, "1"}, {59, "1"}, {150, "2"}};
    for (const auto& c : cases) {
        timer counter{loop};
        timer::setSharedInstance(&counter);
        // The timer starts only for a positive time and then runs one virtual second per step
        // until it reaches the target, for at most 400 steps.
        if (c.seconds > 0) {
            counter.createTimerWithTime();
            for (int i = 0; i < 400 && counter.mnowTime() < c.seconds; ++i) {
                loop.advance(1);
            }
        }
        ASSERT_EQ(counter.mnowTime(), c.seconds);
        // Counts taken first, so each pass waits for its own new requests and not for the last
        // pass's.
        const std::size_t lists = server.count(kOnline);
        const std::size_t claims = server.count(kClaimAll);
        auto dialog = tiers();
        ASSERT_TRUE(answered(kOnline, lists + 1));
        EXPECT_EQ(lastBody(kOnline)["online_time"], Value(c.minutes)) << c.seconds;
        dialog->yjlqOnclick();
        ASSERT_TRUE(answered(kClaimAll, claims + 1));
        EXPECT_EQ(lastBody(kClaimAll)["online_time"], Value(c.minutes)) << c.seconds;
        ASSERT_TRUE(answered(kOnline, lists + 2)) << "the claim refetches the list";
        // Closes the dialog and points the shared timer back at the fixture's before `counter`
        // goes out of scope.
        dialog->chose_item_Image();
        driver->settle();
        timer::setSharedInstance(&online);
    }
}

TEST_F(RechargeDialogsTest, EachTabClaimsItsTierUnderItsOwnKeyAndTellsTheShop) {
    auto dialog = tiers();
    ASSERT_TRUE(answered(kOnline, 1));
    // The fixture's timer has not run, so online time is the minimum, "1", and no role id is sent.
    EXPECT_EQ(lastBody(kOnline), Value::dictionary({{"server_id", "s1"},
                                                    {"game_id", "3688"},
                                                    {"act_type", 11},
                                                    {"activity_id", 42},
                                                    {"online_time", "1"}}));
    ASSERT_EQ(dialog->mTableview().numberOfRows(0), 3);
    // Only a tier that is neither claimed (1) nor unearned (2) takes touches.
    EXPECT_TRUE(row(*dialog, 0)->onlistutic().isUserInteractionEnabled());
    EXPECT_FALSE(row(*dialog, 1)->onlistutic().isUserInteractionEnabled());
    EXPECT_FALSE(row(*dialog, 2)->onlistutic().isUserInteractionEnabled());
    EXPECT_EQ(row(*dialog, 0)->title_label().text(), "在线30分钟");
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_recharge_tiers_375x667.png")));

    // A claim sends click_num 1 and the tier's val as "30", refetches the list, and tells the shop
    // with the sender "wxdc".
    ASSERT_TRUE(driver->tap(row(*dialog, 0)->onlistutic()));
    ASSERT_TRUE(answered(kClaim, 1));
    ASSERT_TRUE(answered(kOnline, 2)) << "a claim refetches the tab shown";
    EXPECT_EQ(lastBody(kClaim), Value::dictionary({{"server_id", "s1"},
                                                   {"game_id", "3688"},
                                                   {"act_type", 11},
                                                   {"click_num", 1},
                                                   {"activity_id", 42},
                                                   {"online_time", "30"}}));
    EXPECT_EQ(senders, std::vector<std::string>{"wxdc"});

    // Tapping the recharge title switches tabs: the bars swap, the recharge list is fetched and
    // `sum_amount` is kept from its reply.
    ASSERT_TRUE(driver->tap(dialog->title_czgd_label()));
    ASSERT_TRUE(answered(kRecharge, 1));
    EXPECT_EQ(dialog->addOnclick(), wxdcAddTimeViewController::kRechargeTab);
    EXPECT_TRUE(dialog->title_zxhd_view().isHidden());
    EXPECT_FALSE(dialog->title_czhd_view().isHidden());
    EXPECT_EQ(dialog->sum_amount(), "250");
    ASSERT_EQ(dialog->mTableview().numberOfRows(0), 1);
    // On this tab a claim carries the tier's val as cumulative_amount "100" and no online_time.
    ASSERT_TRUE(driver->tap(row(*dialog, 0)->onlistutic()));
    ASSERT_TRUE(answered(kClaim, 2));
    EXPECT_EQ(lastBody(kClaim)["cumulative_amount"], Value("100"));
    EXPECT_TRUE(lastBody(kClaim)["online_time"].isAbsent());
    // Claim-all on this tab sends the kept sum, "250".
    ASSERT_TRUE(driver->tap(dialog->onBtn()));
    ASSERT_TRUE(answered(kClaimAll, 1));
    EXPECT_EQ(lastBody(kClaimAll), Value::dictionary({{"server_id", "s1"},
                                                      {"game_id", "3688"},
                                                      {"act_type", 11},
                                                      {"activity_id", 42},
                                                      {"cumulative_amount", "250"}}));
}

TEST_F(RechargeDialogsTest, EachTabsBarSitsUnderItsTitleOnEveryWidth) {
    for (const oskit::ui::Size size :
         {oskit::ui::Size{375, 667}, oskit::ui::Size{540, 960}, oskit::ui::Size{320, 568}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        oskit::ui::Screen::main().setSize(size);
        auto dialog = std::make_shared<wxdcAddTimeViewController>();
        // Loading the view lays out the frames without presenting the dialog.
        dialog->view();
        EXPECT_NEAR(dialog->title_zxhd_view().frame().midX(), dialog->title_zxhd_label().frame().midX(), 3);
        EXPECT_NEAR(dialog->title_czhd_view().frame().midX(), dialog->title_czgd_label().frame().midX(), 3);
        if (size.width == 375) {
            EXPECT_EQ(dialog->title_zxhd_view().frame().minX(), 85);
            EXPECT_EQ(dialog->title_czhd_view().frame().minX(), (375 - 20) / 2.0 + 28);
        }
    }
    // The driver's keyboard belongs to the window it drives: it goes first.
    driver.reset();
    // A new 540 x 960 window and driver for the picture at that size.
    oskit::ui::Screen::main().setSize({540, 960});
    window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{540, 960}, loop);
    window->setBackgroundColor(oskit::ui::Color::hex(0x3A6EA5));
    window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
    window->makeKeyAndVisible();
    driver = std::make_unique<oskit::ui::TestDriver>(*window);
    auto dialog = tiers();
    ASSERT_TRUE(answered(kOnline, 1));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_recharge_tiers_540x960.png")));
}

TEST_F(RechargeDialogsTest, ClaimAllOnTheRechargeTabBeforeItsListSendsZero) {
    // The tab switches and claim-all is sent before the recharge list has arrived, so no sum is
    // kept yet and "0" is sent.
    auto dialog = tiers();
    dialog->labelczhd();
    dialog->yjlqOnclick();
    ASSERT_TRUE(answered(kClaimAll, 1));
    EXPECT_EQ(lastBody(kClaimAll)["cumulative_amount"], Value("0"));
}

TEST_F(RechargeDialogsTest, AFailedClaimShowsTheMessageForOneSecondAndRefetchesNothing) {
    // Claim-all fails with code 0 and a message.
    server.reply(kClaimAll, FakeOperatorServer::envelope(0, "没有可领取的奖励"));
    auto dialog = tiers();
    ASSERT_TRUE(answered(kOnline, 1));
    dialog->yjlqOnclick();
    ASSERT_TRUE(answered(kClaimAll, 1));
    ASSERT_NE(driver->findText("没有可领取的奖励"), nullptr);
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_recharge_claim_failed_375x667.png")));
    // The message still shows at 0.9 s and is gone at 1.1 s; no list is refetched and the shop
    // hears nothing.
    driver->advance(0.9);
    EXPECT_NE(driver->findText("没有可领取的奖励"), nullptr);
    driver->advance(0.2);
    EXPECT_EQ(driver->findText("没有可领取的奖励"), nullptr);
    EXPECT_EQ(server.count(kOnline), 1u);
    EXPECT_TRUE(senders.empty());
}

TEST_F(RechargeDialogsTest, ALateTierListOfTheOtherTabIsDropped) {
    // The online-time list is held until the recharge tab has shown its own.
    std::atomic<bool> release{false};
    // The server's reply to the online list waits in 10 ms steps, up to 1000 of them, until
    // `release` is set.
    server.replyWith(kOnline, [&](const FakeOperatorServer::Received&) {
        for (int i = 0; i < 1000 && !release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return tavix::test::valueReply(
            ok(Value::dictionary({{"online_time", Value::array({tier("在线", 30, 0)})}})));
    });
    auto dialog = tiers();
    // Switches to the recharge tab while the online list is still held, so the recharge list
    // arrives and shows first.
    dialog->labelczhd();
    ASSERT_TRUE(answered(kRecharge, 1));
    ASSERT_EQ(dialog->wxdcLinkArray().size(), 1u);
    release = true;
    // Once released, the online list arrives late; the test waits for the log line that says it
    // was dropped, and the table keeps its one recharge row.
    ASSERT_TRUE(pump([&] { return logged("dropped"); }));
    ASSERT_EQ(dialog->mTableview().numberOfRows(0), 1);
    // A claim still goes out as a recharge claim: cumulative_amount, and no online_time.
    ASSERT_TRUE(driver->tap(row(*dialog, 0)->onlistutic()));
    ASSERT_TRUE(answered(kClaim, 1));
    EXPECT_EQ(lastBody(kClaim)["cumulative_amount"], Value("100"));
    EXPECT_TRUE(lastBody(kClaim)["online_time"].isAbsent());
}

class RechargeDialogsShop : public CountDownDelegate {
public:
    // Counts how often the notice reaches the shop.
    void countdownClick(int) override { ++clicks; }
    int clicks = 0;
};

// Each button closes the notice, but only 确定 calls the delegate, once.
TEST_F(RechargeDialogsTest, OnlyTheNoticesConfirmReachesTheShop) {
    auto shop = std::make_shared<RechargeDialogsShop>();
    const struct {
        const char* name;
        void (*press)(oskit::ui::TestDriver&, CountDownViewController&);
        int clicks;
    } cases[] = {
        {"取消", [](oskit::ui::TestDriver& d, CountDownViewController& c) { d.tap(c.btn_cancel()); }, 0},
        {"close", [](oskit::ui::TestDriver& d, CountDownViewController& c) { d.tap(c.root_back_img()); }, 0},
        {"确定", [](oskit::ui::TestDriver& d, CountDownViewController& c) { d.tap(c.btn_determine()); }, 1},
    };
    for (const auto& c : cases) {
        shop->clicks = 0;
        auto notice = std::make_shared<CountDownViewController>();
        notice->setDelegate(shop);
        present(notice);
        if (std::string(c.name) == "确定") {
            // One picture, taken before the confirm button is pressed.
            ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_recharge_notice_375x667.png")));
        }
        c.press(*driver, *notice);
        // One virtual second lets the dismissal finish before presentedViewController is checked.
        driver->advance(1);
        driver->settle();
        EXPECT_EQ(shop->clicks, c.clicks) << c.name;
        EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr) << c.name;
    }
}

TEST_F(RechargeDialogsTest, TheReportShowsTheAmountInYuanAndTellsTheShop) {
    // Held half a second, so the dialog is seen before the reply even on a loaded machine.
    server.stall(kClick, 0.5, ok(Value::dictionary({{"display_goods_num", 88}})));
    auto result = std::make_shared<GetPropsViewController>();
    result->setActivity_id(Value("7"));
    result->setClick_id("3");
    result->setClick_num("12");
    present(result);
    EXPECT_EQ(result->display_goods_num().text(), "") << "empty until the reply";
    ASSERT_TRUE(answered(kClick, 1));
    // activity_id, click_id and click_num go out as the strings they were set to.
    EXPECT_EQ(lastBody(kClick), Value::dictionary({{"server_id", "s1"},
                                                   {"game_id", "3688"},
                                                   {"act_type", 11},
                                                   {"online_time", 111},
                                                   {"activity_id", "7"},
                                                   {"click_id", "3"},
                                                   {"click_num", "12"}}));
    // Waits until the reply fills the label, which then reads "88元" and tells the shop with the
    // sender "wxdclqdj".
    ASSERT_TRUE(pump([&] { return !result->display_goods_num().text().empty(); }));
    driver->settle();
    EXPECT_EQ(result->display_goods_num().text(), "88元");
    EXPECT_EQ(senders, std::vector<std::string>{"wxdclqdj"});
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_recharge_result_375x667.png")));
    {
        // The amount is white: the dialog's picture must be dark behind it, or it cannot be read.
        const oskit::gl::Image shot = oskit::ui::ViewRenderer::renderToImage(*window, 2.0);
        const oskit::ui::Rect label = result->display_goods_num().frameInWindow();
        int white = 0;
        long around = 0;
        long aroundLuminance = 0;
        for (int y = static_cast<int>(label.minY() * 2); y < static_cast<int>(label.maxY() * 2); ++y) {
            for (int x = static_cast<int>(label.minX() * 2); x < static_cast<int>(label.maxX() * 2); ++x) {
                const auto p = shot.pixel(x, y);
                // An integer luminance weighted 3 : 6 : 1; pure white gives 255 and counts as
                // text, while (100, 50, 20) gives 62 and counts toward the surroundings.
                const int luminance = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
                if (luminance > 240) {
                    ++white;
                } else {
                    ++around;
                    aroundLuminance += luminance;
                }
            }
        }
        EXPECT_GT(white, 100) << "the amount shows";
        EXPECT_EQ(label.midX(), 375.0 / 2) << "centred in the dialog, as its plaque is";
        ASSERT_GT(around, 0);
        // The average of the non-white pixels must stay under 110.
        EXPECT_LT(aroundLuminance / around, 110) << "a light picture around the white amount";
    }

    // A refused report changes nothing and tells no one.
    server.reply(kClick, FakeOperatorServer::envelope(0, "活动已结束"));
    auto refused = std::make_shared<GetPropsViewController>();
    // The first result is closed before the second is presented; the second's label stays empty,
    // and `senders` still holds one entry.
    result->chose_item_Image();
    driver->settle();
    present(refused);
    ASSERT_TRUE(answered(kClick, 2));
    EXPECT_EQ(refused->display_goods_num().text(), "");
    EXPECT_EQ(senders.size(), 1u);
}

}  // namespace
