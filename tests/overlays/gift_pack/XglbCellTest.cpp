// The purchase-limited pack row in a real table on the virtual clock: the exact amount it sends,
// the time left, and a reused row's strip that follows the new, shorter goods list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/WallClock.h"
#include "oskit/ui/TableView.h"
#include "overlays/gift_pack/XglbCellTableViewCell.h"
#include "overlays/gift_pack/XglbItemColl.h"
#include "tests/overlays/gift_pack/GiftCellFixture.h"

namespace {

using oskit::Value;
using oskit::ui::IndexPath;
using oskit::ui::Rect;

constexpr std::int64_t kNow = 1'700'000'000;

// Gives pack id an activity_id of 40 + id, a root_goods_id of "900 + id" and goods named 礼id-i;
// pack 1 therefore buys as "41/901/…".
Value packEntry(int id, Value price, int goods, std::int64_t endtime) {
    Value list{oskit::ValueArray()};
    for (int i = 0; i < goods; ++i) {
        list.append(Value::dictionary({{"goodsname", "礼" + std::to_string(id) + "-" + std::to_string(i)},
                                       {"goodsnum", i + 1},
                                       {"icon", ""}}));
    }
    return Value::dictionary({{"headtitle", "限购礼包" + std::to_string(id)},
                              {"activity_id", 40 + id},
                              {"root_goods_id", std::to_string(900 + id)},
                              {"price", price},
                              {"endtime", endtime},
                              {"goods_list", list}});
}

// The shop's side: the packs, configured as the shop does, and the buy taps it heard.
class XglbCellShop : public oskit::ui::TableViewDataSource, public XglbCellTableViewCellDelegate {
public:
    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(packs.size()); }
    // The strip offset is reset to 0 before the model and goods are set, which is what lets a
    // reused row start at its left edge in the reuse test.
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& table, IndexPath indexPath) override {
        auto cell = std::static_pointer_cast<XglbCellTableViewCell>(
            table.dequeueReusableCell(XglbCellTableViewCell::kReuseIdentifier, indexPath));
        const Value& entry = packs[static_cast<std::size_t>(indexPath.row)];
        cell->setBackgroundColor(oskit::ui::Color::clear());
        cell->setCollectionViewOffsetX(0);
        cell->setXglbmodel(XglbModel::XglbWithDict(entry));
        // The cell gets the shop's weak handle to itself, so `self` must be set before the table
        // first asks for rows.
        cell->setDelegate(self);
        cell->setItemmodel(entry["goods_list"]);
        return cell;
    }
    // Each buy tap is kept as "activity/goods/amount" so one string compares all three values.
    void xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                          const std::string& aomunt) override {
        buys.push_back(activityId + "/" + goodsid + "/" + aomunt);
    }

    std::vector<Value> packs;
    std::weak_ptr<XglbCellShop> self;
    std::vector<std::string> buys;
};

class XglbCellTest : public GiftCellFixture {
protected:
    // The extra 0.75 s lets the tests see how the cell's timestamps treat a fraction of a second.
    void SetUp() override {
        GiftCellFixture::SetUp();
        oskit::WallClock::setSource([] { return kNow + 0.75; });
    }
    void TearDown() override {
        oskit::WallClock::reset();
        GiftCellFixture::TearDown();
    }

    void showTable(std::vector<Value> packs) {
        openWindow({375, 667});
        shop = std::make_shared<XglbCellShop>();
        shop->self = shop;
        shop->packs = std::move(packs);
        // Rows are 140 high in a 333 x 300 table, so only some rows are on screen at once and
        // later rows reuse cells.
        table = showRows<XglbCellTableViewCell>(Rect(21, 100, 333, 300), 140, *shop);
    }

    XglbCellTableViewCell& cellAt(int row) {
        auto cell = std::dynamic_pointer_cast<XglbCellTableViewCell>(table->cellForRow({0, row}));
        EXPECT_NE(cell, nullptr) << "row " << row << " is not shown";
        return *cell;
    }

    // The names the strip shows, in order.
    static std::vector<std::string> stripNames(XglbCellTableViewCell& cell) {
        std::vector<std::string> names;
        // Only visible items are listed, in the order the strip reports them; an item of another
        // type shows as "?".
        for (const IndexPath& ip : cell.collectionView().indexPathsForVisibleItems()) {
            auto item = std::dynamic_pointer_cast<XglbItemColl>(cell.collectionView().cellForItem(ip));
            names.push_back(item ? item->goodnamelabel().text() : "?");
        }
        return names;
    }

    std::shared_ptr<XglbCellShop> shop;
    std::shared_ptr<oskit::ui::TableView> table;
};

TEST_F(XglbCellTest, BuyTapSendsTheExactPriceAndTheTimeLeftReadsBothUnits) {
    // 172800 + 18000 + 1800 = 192600 seconds, which should read 2天5小时30分.
    const std::int64_t twoDaysFiveHoursThirty = 2 * 86400 + 5 * 3600 + 30 * 60;
    showTable({packEntry(1, 12.5, 3, kNow + twoDaysFiveHoursThirty),
               packEntry(2, Value("30"), 1, (kNow + 40 * 86400 + 59) * 1000),
               packEntry(3, Value("x"), 0, kNow - 5)});
    const struct {
        const char* buy;
        const char* left;
    } rows[] = {
        {"41/901/12.50", "2天5小时30分"}, {"42/902/30.00", "40天0小时0分"}, {"43/903/0.00", "0天0小时0分"}};
    for (int row = 0; row < 3; ++row) {
        table->scrollToRow({0, row}, oskit::ui::TableView::ScrollPosition::Top, false);
        settle();
        EXPECT_EQ(cellAt(row).end_time().text(), rows[row].left) << row;
        driver->tap(cellAt(row).Btnpay());
        settle();
        ASSERT_EQ(shop->buys.size(), static_cast<std::size_t>(row + 1));
        EXPECT_EQ(shop->buys.back(), rows[row].buy);
    }
    // The millisecond clock drops the 0.75 s the wall clock adds: kNow × 1000, not kNow × 1000 +
    // 750.
    EXPECT_EQ(XglbCellTableViewCell::getNowTimeTimestamp3(), kNow * 1000);
}

TEST_F(XglbCellTest, AReusedRowsStripShowsOnlyTheNewShorterList) {
    std::vector<Value> packs;
    const int lengths[] = {9, 2, 0, 7, 1, 5, 3, 8};
    for (int i = 0; i < 8; ++i) {
        packs.push_back(packEntry(i, 6, lengths[i], kNow + 3600));
    }
    showTable(packs);
    // The first row's strip is scrolled to its end by hand.
    XglbCellTableViewCell& first = cellAt(0);
    EXPECT_EQ(stripNames(first).front(), "礼0-0");
    // Scrolling to the content width minus the strip's 233-point width brings its last goods into
    // view.
    first.collectionView().setContentOffset({first.collectionView().contentSize().width - 233, 0});
    settle();
    // The cell tracks the hand scroll in its stored offset, which a reused cell must not carry
    // over.
    EXPECT_GT(first.collectionViewOffsetX(), 300);
    EXPECT_EQ(stripNames(first).back(), "礼0-8");
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_xglb_cell_375x667.png")));

    // Every later row is shown in a reused cell: its strip starts at the left with its own goods.
    for (int row = 1; row < 8; ++row) {
        table->scrollToRow({0, row}, oskit::ui::TableView::ScrollPosition::Bottom, false);
        settle();
        XglbCellTableViewCell& cell = cellAt(row);
        EXPECT_EQ(cell.collectionView().contentOffset().x, 0) << row;
        EXPECT_EQ(cell.collectionView().numberOfItems(0), lengths[row]) << row;
        const std::vector<std::string> names = stripNames(cell);
        // No more names than goods means no stale item from the nine-item strip survives the
        // reuse.
        EXPECT_LE(names.size(), static_cast<std::size_t>(lengths[row])) << row;
        if (lengths[row] > 0) {
            EXPECT_EQ(names.front(), "礼" + std::to_string(row) + "-0") << row;
        }
        EXPECT_EQ(cell.title_label().text(), "限购礼包" + std::to_string(row));
    }
}

TEST_F(XglbCellTest, FramesAt375) {
    showTable({packEntry(1, 6, 4, kNow)});
    XglbCellTableViewCell& cell = cellAt(0);
    EXPECT_EQ(cell.backView().frame(), Rect(0, 0, 333, 130));
    EXPECT_EQ(cell.collectionView().frame(), Rect(0, 40, 233, 110));
    // The 233-wide strip leaves the last 100 points of the 333-wide row for the time label and the
    // buy button.
    EXPECT_EQ(cell.end_time().frame(), Rect(233, 50, 100, 15));
    EXPECT_EQ(cell.Btnpay().frame(), Rect(233, 70, 80, 30));
    EXPECT_EQ(cell.collectionView().frameForItem({0, 1}), Rect(80, 10, 60, 100));
}

}  // namespace
