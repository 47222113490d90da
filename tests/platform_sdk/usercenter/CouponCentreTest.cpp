/*
 * Tests the coupon centre page, the claiming of one coupon or all of them, the account's own
 * coupons page, and whether the text on both kinds of coupon cell stays readable on its ticket
 * picture. coupon and couponList build list replies inside the server's a/b/c envelope. luminance,
 * contrast and worstContrastOn measure text against the pictures' pixels, mapping points on a
 * stretched card back into the unstretched picture. The fixture sets the sub-account id before
 * each test. open queues the list reply before showing the page, and claim waits for the claim
 * request before the test reads the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVSuCouponCell.h"
#include "platform_sdk/usercenter/DVSuCouponVC.h"
#include "platform_sdk/usercenter/DVSuMyCouponCell.h"
#include "platform_sdk/usercenter/DVSuMyCouponVC.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// is_get "1" marks a coupon already claimed; such rows stay in the list but take no height.
// Amounts are strings, and pay_money is the minimum spend shown as "满…元可用".
Value coupon(int cid, const std::string& money, const std::string& least, bool claimed) {
    return Value::dictionary({{"gamename", "星之收集"},
                              {"time", "2026.12.01-2026.12.31"},
                              {"cid", cid},
                              {"coupon_money", money},
                              {"pay_money", least},
                              {"is_get", claimed ? "1" : "0"}});
}

// a 1 with b "ok" is the success form; the coupons sit under c.data.
Value couponList(std::initializer_list<Value> coupons) {
    return Value::dictionary(
        {{"a", 1}, {"b", "ok"}, {"c", Value::dictionary({{"data", Value::array(coupons)}})}});
}

// Relative luminance of a pixel or colour (0 black, 1 white) and the contrast of two of them.
double luminance(double r, double g, double b) {
    // Turns an sRGB channel from 0 to 1 into linear light before weighting the three channels.
    // Inputs must already be divided by 255.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The ratio runs from 1 for equal light to 21 for black on white: (1 + 0.05) / (0 + 0.05) = 21.
double contrast(double one, double other) {
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The worst contrast of `label`'s text colour against the pixels of `picture` under the middle of
// the label, the picture stretched across `card` by its cap insets (as tall as the card).
double worstContrastOn(const Label& label, const ImagePtr& picture, const Rect& card) {
    // Samples every 8 points across the label, starting 4 points in, along its vertical middle;
    // the picture is drawn as tall as the card, so only x needs mapping.
    const oskit::gl::Image pixels = imageFromSurface(picture->surface());
    const EdgeInsets caps = picture->capInsets();
    const double width = picture->size().width;
    const Color ink = label.textColor();
    const double inkLight = luminance(ink.r, ink.g, ink.b);
    const Rect at = label.frame();
    // 21 is the highest contrast possible, so any sample can lower it.
    double worst = 21;
    for (double x = at.minX() + 4; x < at.maxX(); x += 8) {
        // Example with card 0 to 375, caps 36 and 179, and a 220-wide picture: x 20 maps to 20, x
        // 300 (75 from the right) maps to 220 - 75 = 145, and x 100 falls in the stretched column
        // and maps to 36.
        const double fromRight = card.maxX() - x;
        // Left of the stretched column, right of it, or in it (every point of it alike).
        const double px = x - card.minX() < caps.left ? x - card.minX()
                          : fromRight < caps.right    ? width - fromRight
                                                      : caps.left;
        // Points become picture pixels by the picture's scale; the y offset is taken from the
        // card's top.
        const auto p = pixels.pixel(static_cast<int>(px * picture->scale()),
                                    static_cast<int>((at.midY() - card.minY()) * picture->scale()));
        worst = std::min(worst, contrast(inkLight, luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0)));
    }
    return worst;
}

// Adds the sub-account id, a page opener and a claim helper on top of the list page fixture.
class CouponCentreTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        // Sent with the list and with both kinds of claim; the sub-account test clears it again.
        ShareVale::sharedInstance()->xiaohao_id = Value("x5");
    }
    // Queues the reply first, since showing the page sends the list request at once.
    DVSuCouponVC& open(const Value& reply) {
        server.reply(DVPath::kCouponList, reply);
        DVSuCouponVC& page = show(std::make_shared<DVSuCouponVC>());
        EXPECT_TRUE(pumpUntil([&] { return page.refreshFooter() != nullptr; }));
        settle();
        return page;
    }
    // Taps a row and waits for the claim's reply to land.
    void claim(DVSuCouponVC& page, int row) {
        const std::size_t before = server.count(DVPath::kTakeCoupon);
        page.didSelectRow(page.tableView(), {0, row});
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kTakeCoupon) == before + 1; }));
        settle();
    }
    double rowHeight(DVSuCouponVC& page, int row) {
        return page.tableView().rectForRow({0, row}).size.height;
    }
};

TEST_F(CouponCentreTest, TheListSitsBetweenTheBandsAndClaimedCouponsTakeNoRoom) {
    // top and bottom are the heights of the bands above and below the list on each screen, and the
    // table must fill exactly the space between them.
    const struct {
        Size size;
        bool notched;
        double top;
        double bottom;
        const char* png;
    } screens[] = {{{375, 667}, false, 131, 72, "sdk-user-centre-coupons.png"},
                   {{375, 812}, true, 155, 106, "sdk-user-centre-coupons-notched.png"}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.png);
        openWindow(screen.size, screen.notched);
        DVSuCouponVC& page = open(couponList(
            {coupon(7, "5", "30", false), coupon(8, "10", "98", true), coupon(9, "30", "328", false)}));
        EXPECT_EQ(server.received(DVPath::kCouponList).back().parameters,
                  Value::dictionary({{"username", "alice"},
                                     {"type", "ios"},
                                     {"cpsId", "ch3"},
                                     {"gid", "g7"},
                                     {"xiaohao_id", "x5"}}));
        const Size room = page.view().bounds().size;
        EXPECT_EQ(page.tableView().frame(),
                  Rect(0, screen.top, room.width, room.height - screen.top - screen.bottom));
        EXPECT_EQ(page.navTitleL()->text(), "抵扣券领取");
        ASSERT_EQ(page.tableView().numberOfRows(0), 3);
        EXPECT_EQ(rowHeight(page, 0), DVSuCouponVC::kRowHeight);
        // Coupon 8 is claimed, so its row is zero high and its cell hidden, though it still counts
        // as a row.
        EXPECT_EQ(rowHeight(page, 1), 0);
        EXPECT_TRUE(page.cellForRow(page.tableView(), {0, 1})->isHidden());
        auto cell = std::dynamic_pointer_cast<DVSuCouponCell>(page.tableView().cellForRow({0, 2}));
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->isHidden());
        EXPECT_EQ(cell->moneyL().text(), "30");
        // The minimum spend is set into "满…元可用" and the game name into "适用于《…》".
        EXPECT_EQ(cell->manL().text(), "满328元可用");
        EXPECT_EQ(cell->showL().text(), "适用于《星之收集》");
        EXPECT_EQ(cell->timeL().text(), "2026.12.01-2026.12.31");
        // One list in one reply: the footer ends it at once.
        EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
        driver->advance(1);
        ASSERT_TRUE(driver->writePng(artifact(screen.png)));
        stack->dismiss(false);
        settle();
    }
}

// Every coupon is claimed, so no row shows, while the end-of-list text still does.
TEST_F(CouponCentreTest, AllClaimedShowsNoRowsButTheEndText) {
    DVSuCouponVC& page = open(couponList({coupon(1, "5", "30", true), coupon(2, "10", "98", true)}));
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(rowHeight(page, row), 0);
    }
    EXPECT_NE(driver->findText("已全部加载完毕"), nullptr);
    EXPECT_EQ(driver->findText("满30元可用"), nullptr);
}

TEST_F(CouponCentreTest, ClaimingOneCollapsesItsRowAndClaimingAllEmptiesTheList) {
    // Row 1 is coupon 9, the one claimed in every step below.
    DVSuCouponVC& page = open(couponList({coupon(7, "5", "30", false), coupon(9, "30", "328", false)}));

    // A refusal and a lost connection leave the row as it was, each with its message.
    const struct {
        const char* what;
        bool refuse;
        const char* toast;
    } failures[] = {{"refused", true, "已领取过了"}, {"lost", false, "服务器错误"}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        if (failure.refuse) {
            server.reply(DVPath::kTakeCoupon, Value::dictionary({{"a", 0}, {"b", failure.toast}}));
        } else {
            server.closeConnection(DVPath::kTakeCoupon);
        }
        claim(page, 1);
        EXPECT_TRUE(pumpUntil([&] { return toastShows(failure.toast); }));
        EXPECT_EQ(rowHeight(page, 1), DVSuCouponVC::kRowHeight);
        // Three seconds let the toast clear, so the next step's toast is the only one on screen.
        driver->advance(3);
    }

    server.reply(DVPath::kTakeCoupon, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    claim(page, 1);
    // The coupon id is sent as the string "9", though the list carried it as a number.
    EXPECT_EQ(server.received(DVPath::kTakeCoupon).back().parameters,
              Value::dictionary({{"cid", "9"}, {"username", "alice"}, {"xiaohao_id", "x5"}}));
    EXPECT_TRUE(pumpUntil([&] { return toastShows("领取成功"); }));
    EXPECT_EQ(rowHeight(page, 1), 0);
    EXPECT_TRUE(page.cellForRow(page.tableView(), {0, 1})->isHidden());
    EXPECT_EQ(rowHeight(page, 0), DVSuCouponVC::kRowHeight);
    driver->advance(3);

    // Claim all: the list empties without being fetched again.
    server.reply(DVPath::kTakeAllCoupons, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    ASSERT_NE(page.allBtn(), nullptr);
    ASSERT_TRUE(driver->tap(*page.allBtn()));
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().empty(); }));
    settle();
    EXPECT_EQ(server.received(DVPath::kTakeAllCoupons).back().parameters,
              Value::dictionary({{"gid", "g7"}, {"username", "alice"}, {"xiaohao_id", "x5"}}));
    EXPECT_EQ(page.tableView().numberOfRows(0), 0);
    EXPECT_EQ(server.count(DVPath::kCouponList), 1u);
}

// Without a chosen sub-account the claims leave the id out: a missing value made the encoded body
// empty, which the server cannot decode.
TEST_F(CouponCentreTest, ClaimsWithoutASubAccountStillSendADecodableBody) {
    // An empty Value leaves the sub-account out of both claims, so the server still decodes each
    // body.
    ShareVale::sharedInstance()->xiaohao_id = Value();
    DVSuCouponVC& page = open(couponList({coupon(7, "5", "30", false)}));
    server.reply(DVPath::kTakeCoupon, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    claim(page, 0);
    server.reply(DVPath::kTakeAllCoupons, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    ASSERT_TRUE(driver->tap(*page.allBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kTakeAllCoupons) == 1; }));
    const auto one = server.received(DVPath::kTakeCoupon).back();
    const auto all = server.received(DVPath::kTakeAllCoupons).back();
    EXPECT_TRUE(one.decoded);
    EXPECT_TRUE(all.decoded);
    EXPECT_EQ(one.parameters, Value::dictionary({{"cid", "7"}, {"username", "alice"}}));
    EXPECT_EQ(all.parameters, Value::dictionary({{"gid", "g7"}, {"username", "alice"}}));
}

// A coupon of the centre sits on the ticket picture, stretched by its insets (the stub keeps its
// size on any width), and every text reads on the part of the picture under it.
TEST_F(CouponCentreTest, CouponTicketIsAStretchedPictureAndItsTextsRead) {
    // A bare cell with no table. Left cap 36 and right cap 179 keep both ends of the ticket fixed,
    // so only the middle column stretches as the width changes.
    DVSuCouponCell cell;
    const ImagePtr& ticket = cell.bgPic().image();
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(ticket->capInsets(), (EdgeInsets{0, 36, 0, 179}));
    DVSuCouponModel model;
    model.coupon_money = "50";
    model.pay_money = "648";
    model.gamename = "星之收集";
    model.time = "2026.12.01-2027.01.31";
    cell.setModel(model);
    // Widths from 320 to 540 move the texts over different parts of the picture, so each width is
    // checked in turn.
    for (double width : {320.0, 375.0, 540.0}) {
        SCOPED_TRACE(width);
        cell.setFrame(Rect(0, 0, width, DVSuCouponVC::kRowHeight));
        cell.layoutIfNeeded();
        for (const Label* label : {&cell.moneyL(), &cell.manL(), &cell.showL(), &cell.timeL()}) {
            SCOPED_TRACE(label->text());
            // 4.5 is the minimum contrast accepted here for every text.
            EXPECT_GE(worstContrastOn(*label, ticket, cell.bgPic().frame()), 4.5);
        }
    }
}

// A ticket of my coupons is one of our two stretchable pictures, by status; the amount's "¥" is set
// smaller; every text reads on the part of the picture under it.
TEST_F(CouponCentreTest, MyCouponTicketsAreStretchedPicturesAndTheirTextsRead) {
    // Both ticket pictures share the caps 226 and 18, so the wide left part stays fixed and only
    // one column stretches.
    DVSuMyCouponCell cell;
    ASSERT_NE(cell.image0(), nullptr);
    ASSERT_NE(cell.image1(), nullptr);
    for (const ImagePtr& picture : {cell.image0(), cell.image1()}) {
        EXPECT_EQ(picture->capInsets(), (EdgeInsets{0, 226, 0, 18}));
    }
    DVSuCouponModel model;
    model.coupon_money = "10";
    model.pay_money = "98";
    model.gamename = "星之收集";
    model.end_time = "2026-12-31";
    cell.setModel(model);
    // The "¥" is added in front of the amount and set at 20 points, smaller than the rest of the
    // figure.
    EXPECT_EQ(cell.moneyL().text(), "¥10");
    ASSERT_TRUE(cell.moneyL().firstCharacterFont());
    EXPECT_EQ(cell.moneyL().firstCharacterFont()->size, 20);
    EXPECT_GT(cell.moneyL().font().size, 20);
    cell.setFrame(Rect(0, 0, 375, 100));
    cell.layoutIfNeeded();

    const struct {
        const char* status;
        bool usable;
    } statuses[] = {{"1", true}, {"2", false}, {"0", false}};
    for (const auto& status : statuses) {
        SCOPED_TRACE(status.status);
        cell.setStatus(status.status);
        const ImagePtr& shown = cell.bgPic().image();
        // Compared as picture objects, so the cell must reuse its two pictures rather than make
        // new ones.
        EXPECT_EQ(shown, status.usable ? cell.image1() : cell.image0());
        // Each label's text is checked against the pixels across its middle.
        for (const Label* label :
             {&cell.moneyL(), &cell.manL(), &cell.showL(), &cell.nameL(), &cell.timeL()}) {
            SCOPED_TRACE(label->text());
            EXPECT_GE(worstContrastOn(*label, shown, cell.bgPic().frame()), 4.5);
        }
    }
}

TEST_F(CouponCentreTest, MyCouponsOpenFromTheBarButtonAndEachOtherTabAsksForItsStatus) {
    DVSuCouponVC& centre = open(couponList({coupon(7, "5", "30", false)}));
    // Builds two rows whose amounts are money and money + 1. With 5, row 1 shows "¥6" and "满50减6",
    // the "50" coming from pay_money.
    auto mine = [](int money, int page, int total) {
        Value rows = Value::array({});
        for (int i = 0; i < 2; ++i) {
            rows.append(Value::dictionary({{"gamename", "星之收集"},
                                           {"cid", i},
                                           {"coupon_money", std::to_string(money + i)},
                                           {"pay_money", "50"},
                                           {"end_time", "2026-12-31"}}));
        }
        return Value::dictionary({{"lists", rows}, {"now_page", page}, {"total_page", total}});
    };
    // Page 2 of 2, the case where nothing is left to load.
    server.reply(DVPath::kMyCoupons, mine(5, 2, 2));
    ASSERT_TRUE(driver->tap(centre.navBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kMyCoupons) == 1; }));
    settle();
    auto* page = dynamic_cast<DVSuMyCouponVC*>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(server.received(DVPath::kMyCoupons).back().parameters, Value::dictionary({{"username", "alice"},
                                                                                        {"gid", "g7"},
                                                                                        {"cpsId", "ch3"},
                                                                                        {"appid", "a9"},
                                                                                        {"status", "1"},
                                                                                        {"xiaohao_id", "x5"},
                                                                                        {"pagecode", "1"}}));
    // "now_page" equal to "total_page": nothing more to load.
    ASSERT_NE(page->refreshFooter(), nullptr);
    EXPECT_EQ(page->refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    auto cell = std::dynamic_pointer_cast<DVSuMyCouponCell>(page->tableView().cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->moneyL().text(), "¥6");
    EXPECT_EQ(cell->showL().text(), "满50减6");
    EXPECT_EQ(cell->nameL().text(), "星之收集可用");
    EXPECT_EQ(cell->timeL().text(), "2026-12-31到期");
    EXPECT_TRUE(cell->showsUsable());
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-my-coupons.png")));

    // The selected tab sends nothing; each other tab asks for its status.
    const struct {
        int tab;
        const char* status;  // nullptr: no request
    } taps[] = {{0, nullptr}, {1, "2"}, {2, "0"}, {2, nullptr}, {0, "1"}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.tab);
        const std::size_t before = server.count(DVPath::kMyCoupons);
        // Queued even for taps that should send nothing, and then the request count is compared.
        server.reply(DVPath::kMyCoupons, mine(8, 1, 1));
        ASSERT_TRUE(driver->tap(page->tab(tap.tab)));
        settle();
        if (!tap.status) {
            EXPECT_EQ(server.count(DVPath::kMyCoupons), before);
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kMyCoupons) == before + 1; }));
        settle();
        const Value sent = server.received(DVPath::kMyCoupons).back().parameters;
        EXPECT_EQ(sent["status"].description(), tap.status);
        EXPECT_EQ(sent["pagecode"].description(), "1");
        // The tapped tab becomes the current button and is disabled, which is what stops a second
        // tap from sending a request.
        EXPECT_EQ(page->nowBtn(), &page->tab(tap.tab));
        EXPECT_FALSE(page->tab(tap.tab).isEnabled());
        if (tap.tab == 1) {
            driver->advance(1);
            ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-my-coupons-used.png")));
        }
    }
    driver->advance(1);
    // After one second the moving indicator sits under tab 0 again, within half a point.
    EXPECT_NEAR(page->indicator()->center().x, page->tab(0).center().x, 0.5);
}

}  // namespace
