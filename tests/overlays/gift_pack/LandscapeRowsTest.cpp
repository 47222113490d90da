// The landscape shop's rows and cards in real tables and grids on the virtual clock at 812 x 375:
// what they place, what the taps report, and the faults the portrait rows mend kept mended here.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/LayoutConstraint.h"
#include "oskit/ui/TableView.h"
#include "overlays/gift_pack/GroupLandseCellTableViewCell.h"
#include "overlays/gift_pack/LandscapeRowConstraints.h"
#include "overlays/gift_pack/MZzlbCellLandes.h"
#include "overlays/gift_pack/ProductCell.h"
#include "overlays/gift_pack/XglbLandesCell.h"
#include "tests/overlays/gift_pack/GiftCellFixture.h"

namespace {

using oskit::Value;
using oskit::ui::IndexPath;
using oskit::ui::Rect;

// Builds one group pack from a record with a single goods entry; the price is a Value so a test
// can pass a number (12.5) or a string ("6"), and both come out with two decimals, as "12.50" and
// "6.00".
GroupModel landscapeRowsPack(int goodsid, Value price) {
    return GroupModel::groupModelWithDict(Value::dictionary({{"goodsid", goodsid},
                                                             {"title", "限时礼包" + std::to_string(goodsid)},
                                                             {"goodsname", "礼包"},
                                                             {"goodsnum", 1},
                                                             {"price", price}}));
}

// Returns an array of `count` goods whose counts run from 1 up, so goodsList(2) holds counts 1 and
// 2; a count of 0 gives an empty array.
Value goodsList(int count) {
    Value list{oskit::ValueArray()};
    for (int i = 0; i < count; ++i) {
        list.append(Value::dictionary({{"goodsname", "礼" + std::to_string(i)}, {"goodsnum", i + 1}}));
    }
    return list;
}

// The landscape shop's side of both tables: the records, and the taps it heard.
class LandscapeRowsShop : public oskit::ui::TableViewDataSource,
                          public GroupLandseCellTableDelegate,
                          public XglbLandesCellDelegate {
public:
    // Both tables share this source, and `limited` picks which list is counted, so a test sets
    // `limited` and the matching list before showTable.
    int numberOfRows(oskit::ui::TableView&, int) override {
        return static_cast<int>(limited ? packs.size() : groups.size());
    }
    // Each dequeued cell is configured in full, because a reused cell still holds its last pack's
    // state.
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& table, IndexPath indexPath) override {
        const auto row = static_cast<std::size_t>(indexPath.row);
        if (limited) {
            auto cell = std::static_pointer_cast<XglbLandesCell>(
                table.dequeueReusableCell(XglbLandesCell::kReuseIdentifier, indexPath));
            // The strip's offset is set back to 0 before the new goods arrive, so a refilled row
            // starts at its first item; the purchase-limited test scrolls to the end, refills, and
            // checks an offset of 0.
            cell->setCollectionViewOffsetX(0);
            cell->setXglbmodel(XglbModel::XglbWithDict(packs[row]));
            cell->setDelegate(self);
            cell->setItemmodel(packs[row]["goods_list"]);
            // This runs on every configure, against the title bar the fixture adds under the root
            // view, so the bar must already be in the window when rows are built.
            LandscapeRowConstraints::constrainLimitedRow(*cell, *titleBar);
            return cell;
        }
        auto cell = std::static_pointer_cast<GroupLandseCellTableViewCell>(
            table.dequeueReusableCell(GroupLandseCellTableViewCell::kReuseIdentifier, indexPath));
        cell->setDelegate(self);
        cell->setTableView(tableView);
        cell->setModel(groups[row]);
        // This runs on every configure of a reused row; the reuse test requires the four views to
        // keep 12 constraints in all, so it must not add a second set.
        LandscapeRowConstraints::constrainGroupRow(*cell, table);
        return cell;
    }
    void invoiceRecordsListCellBtnClick(oskit::ui::Button&, const std::string& l1, const std::string& l2,
                                        const std::string& l3, const std::string& subids,
                                        const std::string& goodsid, const std::string& amount) override {
        // Joins the tap's six fields with '|' so a test compares whole orders; the first group row
        // gives "道具|道具|道具|[0,0,0]|1|12.50".
        pays.push_back(l1 + "|" + l2 + "|" + l3 + "|" + subids + "|" + goodsid + "|" + amount);
    }
    void xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                          const std::string& aomunt) override {
        // Joins the purchase-limited tap with '/'; the first pack gives "41/901/6.50", from
        // activity 40 + 1, root goods 900 + 1 and price 6.5.
        pays.push_back(activityId + "/" + goodsid + "/" + aomunt);
    }

    bool limited = false;
    std::vector<GroupModel> groups;
    std::vector<Value> packs;
    // Weak, so the shop can give itself to cells as their delegate without owning itself;
    // showTable sets it before any row is built.
    std::weak_ptr<LandscapeRowsShop> self;
    std::weak_ptr<oskit::ui::TableView> tableView;
    // The tab's title bar the purchase-limited rows line up with.
    std::shared_ptr<oskit::ui::View> titleBar = std::make_shared<oskit::ui::View>(Rect(110, 30, 625, 24));
    // Every tap from both kinds of row, in the order the taps arrived.
    std::vector<std::string> pays;
};

class LandscapeRowsTest : public GiftCellFixture {
protected:
    // Pins the wall clock so countdowns are fixed: an end time 192600 seconds after it (2 days, 5
    // hours, 30 minutes) shows "2天5小时30分".
    void SetUp() override {
        GiftCellFixture::SetUp();
        oskit::WallClock::setSource([] { return 1'700'000'000.0; });
    }
    void TearDown() override {
        // Restored, so later tests see the real clock again.
        oskit::WallClock::reset();
        GiftCellFixture::TearDown();
    }

    // Order matters: window, then the title bar, then `self`, then the table, then `tableView`,
    // then reloadData; cellForRow reads all of these. The table spans (120, 60, 600, 260) in an
    // 812 x 375 window.
    template <typename Cell>
    void showTable(double rowHeight) {
        openWindow({812, 375});
        window->rootViewController()->view().addSubview(shop->titleBar);
        shop->self = shop;
        table = showRows<Cell>(Rect(120, 60, 600, 260), rowHeight, *shop);
        shop->tableView = table;
        table->reloadData();
        settle();
    }
    template <typename Cell>
    Cell& cellAt(int row) {
        // cellForRow returns only rows on screen; a row that is not shown fails the expectation
        // and names its row.
        auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRow({0, row}));
        EXPECT_NE(cell, nullptr) << "row " << row << " is not shown";
        return *cell;
    }

    std::shared_ptr<LandscapeRowsShop> shop = std::make_shared<LandscapeRowsShop>();
    std::shared_ptr<oskit::ui::TableView> table;
};

TEST_F(LandscapeRowsTest, TimeLimitedRowPlacesItsButtonByConstraintsAndOrdersTheExactPrice) {
    // One number price and one string price, to show both are formatted the same way.
    shop->groups = {landscapeRowsPack(1, 12.5), landscapeRowsPack(2, Value("6"))};
    showTable<GroupLandseCellTableViewCell>(110);
    auto& row = cellAt<GroupLandseCellTableViewCell>(0);
    EXPECT_EQ(row.xslb_title_layout().text(), "限时礼包1");
    EXPECT_EQ(row.xslb_item_button().currentTitle(), "12.50元购买");
    // The wider button holds the whole price title at about its full size.
    EXPECT_GE(row.xslb_item_button().font().size, 11);
    // 80 x 40, 20 below the body's top, 10 inside the row's right edge.
    const Rect button = row.xslb_item_button().frameInWindow();
    const Rect cell = row.frameInWindow();
    EXPECT_EQ(button.size.width, 80);
    EXPECT_EQ(button.size.height, 40);
    EXPECT_DOUBLE_EQ(button.maxX(), cell.maxX() - 10);
    EXPECT_DOUBLE_EQ(button.minY(), row.body_bg_View().frameInWindow().minY() + 20);
    // Slot n sits at x = 0, 70 or 130 and is 50 wide; only slot 1 is 50 high, the others 70, while
    // every image fills 50 x 50 at its slot's origin.
    const double slotX[] = {0, 70, 130};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(row.xslb_item_view(n).frame(), Rect(slotX[n - 1], 1, 50, n == 1 ? 50 : 70)) << n;
        EXPECT_EQ(row.xslb_item_img(n).frame(), Rect(0, 0, 50, 50)) << n;
    }
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_landscape_group_rows_812x375.png")));

    // Both rows are tapped in turn, so `pays` holds both orders in row order, each with its own
    // goodsid and price.
    driver->tap(row.xslb_item_button());
    driver->tap(cellAt<GroupLandseCellTableViewCell>(1).xslb_item_button());
    settle();
    EXPECT_EQ(shop->pays,
              (std::vector<std::string>{"道具|道具|道具|[0,0,0]|1|12.50", "道具|道具|道具|[0,0,0]|2|6.00"}));
    EXPECT_EQ(cellAt<GroupLandseCellTableViewCell>(1).xslb_item_button().currentTitle(), "6.00元购买");
}

TEST_F(LandscapeRowsTest, ASlotChoiceStaysWithItsPackThroughReuseAndConstraintsStayOneSet) {
    // Ten rows of 110 in a table 260 high: only a few show at once, so scrolling has to reuse
    // cells.
    for (int i = 0; i < 10; ++i) {
        shop->groups.push_back(landscapeRowsPack(i + 1, 6));
    }
    // The choice is made on the model, not on a cell; goodsid "77" comes back from s_goodsid as
    // the number 77.
    shop->groups[0].chooseItem(2, GroupModel::groupModelWithDict(Value::dictionary(
                                      {{"goodsid", "77"}, {"goodsname", "灵石"}, {"goodsnum", 3}})));
    showTable<GroupLandseCellTableViewCell>(110);
    auto& first = cellAt<GroupLandseCellTableViewCell>(0);
    const auto constraintCount = [](GroupLandseCellTableViewCell& row) {
        return row.xslb_item_button().layoutConstraints().size() +
               row.title_bg_View().layoutConstraints().size() +
               row.body_bg_View().layoutConstraints().size() +
               row.xslb_title_layout().layoutConstraints().size();
    };
    const std::size_t constraints = constraintCount(first);
    // 4 on the button, 2 on the title background, 3 each on the body and the title label.
    EXPECT_EQ(constraints, 4u + 2u + 3u + 3u);
    EXPECT_EQ(first.xslb_item_label(2).text(), "灵石");

    // Each scroll to a later row fills a reused cell with a pack that has no choice, so slot 2
    // must read 0 and not keep 77.
    for (int row = 1; row < 10; ++row) {
        table->scrollToRow({0, row}, oskit::ui::TableView::ScrollPosition::Bottom, false);
        settle();
        EXPECT_EQ(cellAt<GroupLandseCellTableViewCell>(row).s_goodsid(2), 0)
            << "a reused row shows no choice";
    }
    // Back at the top, the reload configures row 0 again from groups[0], which still holds the
    // choice.
    table->scrollToRow({0, 0}, oskit::ui::TableView::ScrollPosition::Top, false);
    table->reloadData();
    settle();
    auto& again = cellAt<GroupLandseCellTableViewCell>(0);
    EXPECT_EQ(again.xslb_item_label(2).text(), "灵石");
    EXPECT_EQ(again.s_goodsid(2), 77);
    EXPECT_EQ(constraintCount(again), constraints) << "one set however often the row is configured";
    // The body is as wide as the table (600) and the title background 580.
    EXPECT_EQ(again.body_bg_View().frameInWindow().size.width, 600);
    EXPECT_EQ(again.title_bg_View().frameInWindow().size.width, 580);
    driver->tap(again.xslb_item_button());
    settle();
    // The chosen goods shows up in the second field and in the middle of the sub-ids, "[0,77,0]".
    EXPECT_EQ(shop->pays.back(), "道具|灵石|道具|[0,77,0]|1|6.00");
}

TEST_F(LandscapeRowsTest, PurchaseLimitedRowSendsTheFractionAndARefilledShorterStripHolds) {
    const auto entry = [](int id, Value price, int goods) {
        return Value::dictionary({{"headtitle", "限购礼包" + std::to_string(id)},
                                  {"activity_id", 40 + id},
                                  {"root_goods_id", std::to_string(900 + id)},
                                  {"price", price},
                                  {"endtime", 1'700'000'000 + 2 * 86400 + 5 * 3600 + 30 * 60},
                                  {"goods_list", goodsList(goods)}});
    };
    shop->limited = true;
    // The first pack's 12 goods run past the strip's width, and the second's price is a string.
    shop->packs = {entry(1, 6.5, 12), entry(2, Value("30"), 2)};
    showTable<XglbLandesCell>(140);
    auto& row = cellAt<XglbLandesCell>(0);
    EXPECT_EQ(row.end_time().text(), "2天5小时30分");
    // The edges of the title bar win over the panel's size; the strip ends 5 before the buy button
    // and the time left stands over the button.
    const double top = row.backView().frameInWindow().minY();
    EXPECT_EQ(row.backView().frameInWindow().minX(), 120);
    EXPECT_EQ(row.backView().frameInWindow().maxX(), 720);
    EXPECT_EQ(row.collectionView().frame().size.width, 505);
    EXPECT_EQ(row.Btnpay().frameInWindow(), Rect(630, top + 50, 80, 35));
    EXPECT_EQ(row.end_time().frameInWindow(), Rect(620, top + 33, 100, 15));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_landscape_limited_rows_812x375.png")));
    driver->tap(row.Btnpay());
    settle();
    EXPECT_EQ(shop->pays, std::vector<std::string>{"41/901/6.50"});

    // The strip is scrolled to its end, then the row is filled with the two-goods pack.
    row.collectionView().setContentOffset({row.collectionView().contentSize().width, 0});
    settle();
    // The reload fills the same row with a two-goods pack; cellForRow resets the offset to 0
    // first.
    shop->packs[0] = entry(3, 1, 2);
    table->reloadData();
    settle();
    auto& refilled = cellAt<XglbLandesCell>(0);
    EXPECT_EQ(refilled.collectionView().numberOfItems(0), 2);
    EXPECT_LE(refilled.collectionView().indexPathsForVisibleItems().size(), 2u);
    EXPECT_EQ(refilled.collectionView().contentOffset().x, 0);
}

TEST_F(LandscapeRowsTest, SponsorshipCardsAreSquaresOfAThirdInSinglePrecision) {
    const double widths[] = {300, 400, 500, 617.5};
    for (double width : widths) {
        // The side is a third taken in single precision and then widened; for 617.5 this differs
        // from the double division, so the test compares it with the float result.
        const float third = static_cast<float>(width) / 3.0F;
        EXPECT_EQ(MZzlbCellLandes::itemSide(width), static_cast<double>(third)) << width;
        // Three cards never run past the width by more than 1e-4.
        EXPECT_LE(3 * MZzlbCellLandes::itemSide(width), width + 1e-4) << width;
    }
    openWindow({812, 375});
    auto card = std::make_shared<MZzlbCellLandes>();
    // A 160-point card; its background is 150 square at the origin and the picture 60 square at
    // 45, that is (150 - 60) / 2.
    card->setFrame(Rect(100, 100, 160, 160));
    window->rootViewController()->view().addSubview(card);
    card->setZzlbmodel(
        GroupModel::groupModelWithDict(Value::dictionary({{"goodsname", "A"}, {"goodsnum", 3}})));
    settle();
    EXPECT_EQ(card->Title_label().text(), "A");
    EXPECT_EQ(card->good_num().text(), "3");
    EXPECT_EQ(card->Godsname_label().text(), "Ax3");
    EXPECT_EQ(card->bg_View().frame(), Rect(0, 0, 150, 150)) << "a size and no position: the top-left corner";
    EXPECT_EQ(card->img_bg_View().frame(), Rect(45, 45, 60, 60));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_landscape_sponsor_card_812x375.png")));
}

TEST_F(LandscapeRowsTest, ProductCellShowsAButtonPerProductAndNumbersItsTaps) {
    ProductCell cell;
    cell.setCellRow(2);
    // Two products in four buttons: buttons 0 and 1 show, buttons 2 and 3 are hidden, and every
    // button is 80 x 100 at 80 * i.
    cell.resetButtonWithArray(Value::array({1, 2}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cell.button(i).isHidden(), i >= 2) << i;
        EXPECT_EQ(cell.button(i).frame(), Rect(80 * i, 0, 80, 100)) << i;
    }
    EXPECT_EQ(cell.button(1).currentTitle(), "ttt");
    // With row 2, button 1 gives 9; the log checked below gives 11 for button 3.
    EXPECT_EQ(cell.clickButton(cell.button(1)), 9);

    // A tap reaches clickButton through the button's action; the index is a debug line only.
    std::vector<std::string> lines;
    // The sink collects log lines; the first send runs with verbose logging off and writes
    // nothing, the second runs with it on, so exactly one line is captured.
    oskit::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    cell.button(3).sendActions(oskit::ui::TouchUpInside);
    oskit::setVerboseLog(true);
    cell.button(3).sendActions(oskit::ui::TouchUpInside);
    oskit::setVerboseLog(false);
    // Cleared, so no later log writes into `lines` after it is gone.
    oskit::setLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"click button by 11"}));
}

}  // namespace
