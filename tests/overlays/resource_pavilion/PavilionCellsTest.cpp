// The pavilion's cells and privilege rows on their own: what a record shows, the selection look,
// and the rows' count-down and button on the virtual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/TimeZone.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/Screen.h"
#include "overlays/resource_pavilion/PavilionLook.h"
#include "overlays/resource_pavilion/ZygLeftCell.h"
#include "overlays/resource_pavilion/ZygRigthCellCollectionViewCell.h"
#include "overlays/resource_pavilion/ZyglandesLeftCell.h"
#include "overlays/resource_pavilion/ZztqCell.h"
#include "overlays/resource_pavilion/ZztqLandsCell.h"

namespace {

using oskit::Value;
using oskit::ui::Rect;

// The activity row and the landscape item must format every price the same way. Numbers and
// numeric strings show two decimals (12.345 shows 12.34), non-numeric or absent prices show 0.00,
// and the item adds a currency suffix.
TEST(PavilionCells, ActivityRowAndLandscapeItemShowOnePriceAlikeWithAtMostTwoDecimals) {
    const struct {
        Value price;
        const char* shown;
    } cases[] = {{6, "6.00"},     {6.5, "6.50"},  {"6.50", "6.50"}, {"12.345", "12.34"},
                 {"0.5", "0.50"}, {0.05, "0.05"}, {"abc", "0.00"},  {Value(), "0.00"}};
    ZygLeftCell cell;
    ZyglandesLeftCell item;
    for (const auto& row : cases) {
        // Labels any failure with the price being checked.
        SCOPED_TRACE(row.price.description());
        const Value entry = Value::dictionary({{"title", "礼包"}, {"price", row.price}});
        cell.setMdate(ZygLeftModel::ZygLeftDict(entry));
        EXPECT_EQ(cell.price_label().text(), row.shown);
        EXPECT_EQ(cell.title_label().text(), "礼包");
        item.setZyglbmodel(GroupModel::groupModelWithDict(entry));
        EXPECT_EQ(item.good_pric().text(), std::string(row.shown) + "元");
    }
    EXPECT_EQ(cell.root_view().frame(), Rect(3, 0, 92, 95));
    // The plate's look is the only selection cue: no grey selected background.
    const auto look = [&] {
        return std::make_pair(cell.root_view().contents(), cell.root_view().backgroundColor());
    };
    // Selecting must change the plate's contents or colour. After deselecting, only the background
    // colour is compared with the unselected look.
    const auto unselected = look();
    cell.setSelected(true);
    EXPECT_NE(look(), unselected);
    EXPECT_EQ(cell.selectionStyle(), oskit::ui::TableViewCell::SelectionStyle::None);
    cell.setSelected(false);
    EXPECT_EQ(look().second, unselected.second);
}

TEST(PavilionCells, GoodsAndLandscapeItemsShowTheirRecords) {
    ZygRigthCellCollectionViewCell goods;
    const struct {
        Value count;
        const char* shown;
    } counts[] = {{3, "3"}, {1.9, "1"}, {"1.9", "1"}, {"x", "0"}};
    for (const auto& row : counts) {
        goods.setZygRightMode(GroupModel::groupModelWithDict(
            Value::dictionary({{"goodsname", "金币"}, {"goodsnum", row.count}})));
        EXPECT_EQ(goods.goods_num_label().text(), row.shown) << row.count.description();
    }
    EXPECT_EQ(goods.title_label().text(), "金币");
    // The count lies over the icon, inside the frame image.
    EXPECT_EQ(goods.goods_num_label().superview(), &goods.img_bg_view());
    // The count label is the frame image's last subview, so it is drawn over the icon.
    EXPECT_EQ(goods.img_bg_view().subviews().back().get(), &goods.goods_num_label());

    ZyglandesLeftCell item;
    item.setFrame(Rect(0, 0, 95, 95));
    item.setZyglbmodel(
        GroupModel::groupModelWithDict(Value::dictionary({{"title", "成长包"}, {"price", 6}})));
    // Layout is applied before the frames are read. These positions are what a 95-point square
    // item must produce.
    item.layoutIfNeeded();
    EXPECT_EQ(item.good_pric().text(), "6.00元");
    EXPECT_EQ(item.bg_View().frame(), Rect(0, 0, 90, 90));
    EXPECT_EQ(item.icon().frame(), Rect(25, 10, 40, 40));
    EXPECT_DOUBLE_EQ(item.Title_label().frame().origin.y, 53);
    EXPECT_DOUBLE_EQ(item.good_pric().frame().maxY(), 87);
}

// Records the activity id of each record the button hands over.
class Listener : public ZztqCellDelegate {
public:
    void zztqItemImageClick(const ZztqModel& model) override {
        tapped.push_back(model.activity_id.intValue());
    }
    std::vector<int> tapped;
};

// Sets a 375x667 screen and the +8 zone. The wall clock is kNow plus the virtual clock, so
// advancing `loop` moves the time the rows count against.
class PrivilegeRowTest : public ::testing::Test {
protected:
    static constexpr double kNow = 1800000000;
    void SetUp() override {
        oskit::ui::Screen::main().setSize({375, 667});
        oskit::TimeZone::setCurrent(oskit::TimeZone::fixed(8 * 3600));
        oskit::WallClock::setSource([this] { return kNow + clock.now(); });
    }
    void TearDown() override {
        oskit::WallClock::reset();
        oskit::TimeZone::setCurrent(std::nullopt);
    }
    // Builds a privilege record whose end_time is the text of kNow + endsIn in whole seconds; the
    // cast drops any fraction. Flags are passed through as given, so cases can mix strings,
    // numbers and absent values. An absent rootlist becomes a single goods entry.
    static ZztqModel record(int id, double endsIn, Value isBuy, Value isReceive, Value rootlist = {}) {
        if (rootlist.isAbsent()) {
            rootlist = Value::array({Value::dictionary({{"goodsname", "称号"}, {"goodsnum", 1}})});
        }
        return ZztqModel::ZztqDict(
            Value::dictionary({{"activity_id", id},
                               {"end_time", std::to_string(static_cast<long long>(kNow + endsIn))},
                               {"is_buy", std::move(isBuy)},
                               {"is_receive", std::move(isReceive)},
                               {"rootlist", std::move(rootlist)}}));
    }
    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
};

TEST_F(PrivilegeRowTest, CountDownAndButtonFollowThePairAndTheClock) {
    auto row = std::make_shared<ZztqCell>(ZztqCell::kIdentifier, loop);
    EXPECT_EQ(row->root_view().frame(), Rect(0, 0, 295, 135));
    EXPECT_EQ(row->btn_isbug().frame(), Rect(205, 70, 80, 30));
    EXPECT_EQ(row->btn_isbug().currentTitle(), "购买");

    row->setMZztqdate(record(1, 90061, "0", "0"));
    // 90061 s ahead shows 90060, the same one-below reading as secondsShown. With both flags "0"
    // the button offers to buy and claim.
    EXPECT_EQ(row->djs_label().text(), "01天01时01分00秒");
    EXPECT_EQ(row->btn_isbug().currentTitle(), "购买领取");
    loop.advance(1);
    EXPECT_EQ(row->djs_label().text(), "01天01时00分59秒");
    // Ticks the loop missed do not leave the row behind the clock.
    clock.advanceBy(30);
    // The clock is now at 31.5 s. The deadline was kNow + 90061 while the wall time is kNow +
    // 31.5, so 90029.5 s remain, shown as 01 days 01 hours 00 minutes 29 seconds.
    loop.advance(0.5);
    EXPECT_EQ(row->djs_label().text(), "01天01时00分29秒");

    const struct {
        const char* name;
        double endsIn;
        Value isBuy, isReceive;
        const char* title;
        bool touchable;
        bool lineHidden;
    } cases[] = {
        {"claimed", 600, "1", "1", "已领取", false, true},
        // The reused row showed "已领取": an unlisted pair starts from the first look.
        {"(0,1) on the reused row", 600, "0", "1", "购买", true, false},
        {"bought", 600, 1, 0, "一键领取", true, true},
        {"ended, to buy", -3, "0", "0", "一键领取", true, false},
        {"missing flags", 600, Value(), Value(), "购买领取", true, false},
        {"one second ahead", 1, "0", "0", "一键领取", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The end is built from floor(clock.now()) = 31, so each record ends c.endsIn - 0.5 s from
        // the wall time. The "one second ahead" case therefore has 0.5 s left and already reads as
        // ended.
        row->setMZztqdate(record(2, std::floor(clock.now()) + c.endsIn, c.isBuy, c.isReceive));
        EXPECT_EQ(row->btn_isbug().currentTitle(), c.title);
        EXPECT_EQ(row->btn_isbug().isUserInteractionEnabled(), c.touchable);
        EXPECT_EQ(row->djs_label().isHidden(), c.lineHidden);
    }
    // The last case had ended, so the row's timer is off and its line is cleared.
    EXPECT_FALSE(row->counting()) << "an ended count-down stops its timer";
    EXPECT_EQ(row->djs_label().text(), "");

    // 100 days + 0.5 s remain, which shows as exactly 100 days with three-digit days. setTime
    // stops the timer, so three more seconds leave the text unchanged.
    row->setMZztqdate(record(3, std::floor(clock.now()) + 100 * 86400 + 1, "0", "0"));
    EXPECT_EQ(row->djs_label().text(), "100天00时00分00秒");
    row->setTime();
    loop.advance(3);
    EXPECT_EQ(row->djs_label().text(), "100天00时00分00秒") << "no tick after the stop";
}

TEST_F(PrivilegeRowTest, ButtonHandsTheRecordToTheDelegateHeldWeakly) {
    auto row = std::make_shared<ZztqCell>(ZztqCell::kIdentifier, loop);
    auto listener = std::make_shared<Listener>();
    row->setDelegate(listener);
    // An empty rootlist leaves both goods labels empty.
    row->setMZztqdate(record(7, 600, "0", "0", Value::array({})));
    EXPECT_EQ(row->goodsname_label().text(), "") << "no main goods, no prize";
    EXPECT_EQ(row->root_goodsname_label().text(), "");
    // The tap hands record 7 to the listener.
    row->btn_isbug().sendActions(oskit::ui::TouchUpInside);
    EXPECT_EQ(listener->tapped, std::vector<int>{7});
    listener.reset();
    // The delegate is held weakly, so after the listener is released this tap has no one to call
    // and must do nothing harmful.
    row->btn_isbug().sendActions(oskit::ui::TouchUpInside);

    // The landscape twin differs only in its panel's width.
    ZztqLandsCell lands(ZztqLandsCell::kIdentifier, loop);
    EXPECT_EQ(lands.root_view().frame().size.width, 320);
    // A row that goes takes its timer with it.
    std::weak_ptr<ZztqCell> weak = row;
    row.reset();
    EXPECT_TRUE(weak.expired());
    loop.advance(2);
}

}  // namespace
