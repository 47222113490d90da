// The time-limited pack row in a real table on the virtual clock: price texts, what the taps
// report, and slot choices that belong to the row, not to the reused cell.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/TableView.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/GroupCell.h"
#include "tests/overlays/gift_pack/GiftCellFixture.h"

namespace {

using oskit::Value;
using oskit::ui::IndexPath;
using oskit::ui::Rect;

// Builds a pack record with an integer goodsid, the name "礼包" plus that id, one unit and the given
// price. The price may be a number, a numeric string, a non-numeric string or an empty Value, so
// the cases below can test how the row reads each one.
GroupModel pack(int goodsid, Value price) {
    return GroupModel::groupModelWithDict(Value::dictionary({{"goodsid", goodsid},
                                                             {"goodsname", "礼包" + std::to_string(goodsid)},
                                                             {"goodsnum", 1},
                                                             {"price", price}}));
}

// Builds a candidate with its goodsid as a string, the name "道具" plus the id and a count of
// goodsid % 10 + 1. For example, item(102) carries 3, which is the count slot 2 shows later.
GroupModel item(int goodsid) {
    return GroupModel::groupModelWithDict(Value::dictionary({{"goodsid", std::to_string(goodsid)},
                                                             {"goodsname", "道具" + std::to_string(goodsid)},
                                                             {"goodsnum", goodsid % 10 + 1},
                                                             {"parentid", 1}}));
}

// The shop's side of the rows, as the shop keeps them: the records and the taps it heard.
class Shop : public oskit::ui::TableViewDataSource, public GroupCellDelegate {
public:
    // Holds the arguments of one showSelectMenu call in the order the delegate receives them.
    struct SlotTap {
        std::int32_t goodsid;
        std::int64_t row, column, id1, id2, id3;
    };
    // Holds the six strings of one invoiceRecordsListCellBtnClick call, so a test can check each
    // field the pay tap sends.
    struct Pay {
        std::string lable01, lable02, lable03, subids, goodsid, amount;
    };

    int numberOfRows(oskit::ui::TableView&, int) override { return static_cast<int>(rows.size()); }
    // The cast is unchecked; it relies on the table being built through showRows<GroupCell>. Each
    // dequeue sets the delegate, table and record afresh, so a reused cell always shows the record
    // of the row it now holds.
    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& table, IndexPath indexPath) override {
        auto cell = std::static_pointer_cast<GroupCell>(
            table.dequeueReusableCell(GroupCell::kReuseIdentifier, indexPath));
        cell->setBackgroundColor(oskit::ui::Color::clear());
        // self is the shop's weak pointer to itself, which showTable sets before any cell is
        // dequeued.
        cell->setDelegate(self);
        // On the first load this pointer is still empty; showTable fills it and then reloads, so
        // every cell ends up with the table.
        cell->setTableView(tableView);
        // Reads the record by row from rows, the vector the tests change through chooseItem, so
        // slot choices live with the row and not with the cell.
        cell->setModel(rows[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    void showSelectMenu(GroupCell&, std::int32_t goodsid, std::int64_t row, std::int64_t column,
                        std::int64_t id1, std::int64_t id2, std::int64_t id3) override {
        slotTaps.push_back({goodsid, row, column, id1, id2, id3});
    }
    void invoiceRecordsListCellBtnClick(oskit::ui::Button&, const std::string& l1, const std::string& l2,
                                        const std::string& l3, const std::string& subids,
                                        const std::string& goodsid, const std::string& amount) override {
        pays.push_back({l1, l2, l3, subids, goodsid, amount});
    }

    // The records the shop owns and edits between reloads; row N of the table shows rows[N].
    std::vector<GroupModel> rows;
    std::weak_ptr<Shop> self;
    std::weak_ptr<oskit::ui::TableView> tableView;
    std::vector<SlotTap> slotTaps;
    std::vector<Pay> pays;
};

class GroupCellTest : public GiftCellFixture {
protected:
    // The order matters. The shop's self must exist before showRows builds cells, and tableView
    // can only be set once the table exists, which is why the reload follows.
    void showTable(std::vector<GroupModel> rows) {
        openWindow({375, 667});
        shop = std::make_shared<Shop>();
        shop->self = shop;
        shop->rows = std::move(rows);
        table = showRows<GroupCell>(Rect(20, 100, 335, 330), 110, *shop);
        // The rows are set up again now that the shop knows its table.
        shop->tableView = table;
        table->reloadData();
        settle();
    }

    // Returns the cell now on screen for the row in section 0. A missing cell is reported through
    // EXPECT and not ASSERT.
    GroupCell& cellAt(int row) {
        auto cell = std::dynamic_pointer_cast<GroupCell>(table->cellForRow({0, row}));
        EXPECT_NE(cell, nullptr) << "row " << row << " is not shown";
        return *cell;
    }

    // Settles after the tap so the delegate's pay record is in place before the caller checks it.
    void tapPay(int row) {
        driver->tap(cellAt(row).xslb_item_button());
        settle();
    }

    std::shared_ptr<Shop> shop;
    std::shared_ptr<oskit::ui::TableView> table;
};

TEST_F(GroupCellTest, ButtonShowsThePriceOrderedAndThePayTapSendsItExactly) {
    const struct {
        Value price;
        const char* title;
        const char* amount;
    } cases[] = {
        {9.9, "9.90元购买", "9.90"},
        {Value("30"), "30.00元", "30.00"},
        {12.5, "12.50元", "12.50"},
        {Value("6.05"), "6.05元购买", "6.05"},
        {Value("abc"), "0.00元购买", "0.00"},
        {Value(), "0.00元购买", "0.00"},
        {Value("12345.50"), "12345.50元", "12345.50"},
    };
    const int count = static_cast<int>(std::size(cases));
    std::vector<GroupModel> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(pack(100 + i, cases[i].price));
    }
    // Each case gets goodsid 100 + i, which lets each pay tap be matched to its row.
    showTable(rows);
    for (int i = 0; i < count; ++i) {
        // Scrolls each row to the top so that its cell is on screen before it is read and tapped.
        table->scrollToRow({0, i}, oskit::ui::TableView::ScrollPosition::Top, false);
        settle();
        const oskit::ui::Button& button = cellAt(i).xslb_item_button();
        EXPECT_EQ(button.currentTitle(), cases[i].title) << i;
        // The whole price stays on the picture, inside its rim, at a size still read.
        EXPECT_LE(button.titleSize().width, button.bounds().size.width - 2 * GiftCellViews::kBuyTitleInset)
            << i;
        // Every price but the last must keep a font of at least 10. The longest, "12345.50元", may
        // shrink to 8 and still count as readable.
        EXPECT_GE(button.font().size, i + 1 < count ? 10 : 8) << i;
        // The amount sent keeps the two decimals of the title. A price that is unreadable ("abc")
        // or empty is sent as "0.00".
        tapPay(i);
        ASSERT_EQ(shop->pays.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(shop->pays.back().amount, cases[i].amount) << i;
        EXPECT_EQ(shop->pays.back().goodsid, std::to_string(100 + i));
        // With no slot chosen, the three ids read as zeros and a slot's label stays at the bare
        // "道具".
        EXPECT_EQ(shop->pays.back().subids, "[0,0,0]");
        EXPECT_EQ(shop->pays.back().lable02, "道具");
    }
}

TEST_F(GroupCellTest, SlotChoicesBelongToTheRowThroughReuseAndReload) {
    std::vector<GroupModel> rows;
    // Twelve identical rows at 110 points each overflow the 330-point table, so scrolling has to
    // reuse cells.
    for (int i = 0; i < 12; ++i) {
        rows.push_back(pack(1, 9.9));
    }
    showTable(rows);
    // Slot 2 of row 0 is tapped: the shop hears the row and the empty slots.
    driver->tap(cellAt(0).xslb_item_img(2));
    settle();
    ASSERT_EQ(shop->slotTaps.size(), 1u);
    EXPECT_EQ(shop->slotTaps[0].row, 0);
    EXPECT_EQ(shop->slotTaps[0].column, 2);
    EXPECT_EQ(shop->slotTaps[0].goodsid, 1);

    // The shop writes picks for slots 2 and then 1 into the row's record and reloads.
    shop->rows[0].chooseItem(2, item(102));
    table->reloadData();
    settle();
    shop->rows[0].chooseItem(1, item(101));
    table->reloadData();
    settle();
    EXPECT_EQ(cellAt(0).xslb_item_label(1).text(), "道具101");
    EXPECT_EQ(cellAt(0).xslb_item_label(2).text(), "道具102") << "the earlier pick stays";
    EXPECT_EQ(cellAt(0).xslb_item_label(3).text(), "道具");
    // item(102) has goodsnum 102 % 10 + 1 = 3.
    EXPECT_EQ(cellAt(0).xslb_root_num_slot(2).text(), "3");

    // Scrolling to the end hands row 0's cell to later rows, which show no choice.
    for (int row = 1; row < 12; ++row) {
        // Scrolling each row to the bottom of the table pushes the earlier rows off, so their
        // cells come back for later rows. None of those rows may show row 0's picks.
        table->scrollToRow({0, row}, oskit::ui::TableView::ScrollPosition::Bottom, false);
        settle();
        EXPECT_EQ(cellAt(row).xslb_item_label(1).text(), "道具") << row;
        EXPECT_EQ(cellAt(row).s_goodsid(2), 0) << row;
    }
    // A tap on the last row's slot reports that row and its empty slots.
    driver->tap(cellAt(11).xslb_item_img(3));
    settle();
    ASSERT_EQ(shop->slotTaps.size(), 2u);
    EXPECT_EQ(shop->slotTaps[1].row, 11);
    // A zero sum means all three slot ids of row 11 are empty.
    EXPECT_EQ(shop->slotTaps[1].id1 + shop->slotTaps[1].id2 + shop->slotTaps[1].id3, 0);
    tapPay(11);
    EXPECT_EQ(shop->pays.back().subids, "[0,0,0]");

    // Back at the top, after a reload, row 0 shows and orders its own choices.
    table->scrollToRow({0, 0}, oskit::ui::TableView::ScrollPosition::Top, false);
    table->reloadData();
    settle();
    shop->rows[0].chooseItem(3, item(103));
    table->reloadData();
    settle();
    driver->tap(cellAt(0).xslb_item_img(1));
    settle();
    EXPECT_EQ(shop->slotTaps.back().row, 0);
    // The ids follow slot order 1, 2, 3, not the order the picks were made (102 came first, into
    // slot 2, and 103 last).
    EXPECT_EQ(shop->slotTaps.back().id1, 101);
    EXPECT_EQ(shop->slotTaps.back().id2, 102);
    EXPECT_EQ(shop->slotTaps.back().id3, 103);
    tapPay(0);
    // The subids list uses the same slot order, and lable01 and lable03 are the names in slots 1
    // and 3.
    EXPECT_EQ(shop->pays.back().subids, "[101,102,103]");
    EXPECT_EQ(shop->pays.back().lable01, "道具101");
    EXPECT_EQ(shop->pays.back().lable03, "道具103");
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_group_cell_375x667.png")));
}

TEST_F(GroupCellTest, ARecordWithOnlyItsLatestChoiceShowsItInThatSlot) {
    GroupModel row = pack(7, 30);
    // Sets only the single latest-choice fields; item_goods_pooot names the slot, which is 3 here
    // and in range.
    row.item_goods_pooot = 3;
    row.item_goods_id = Value("55");
    row.item_goods_name = Value("灵石");
    row.item_goods_num = Value(8);
    GroupModel outOfRange = pack(8, 30);
    // Slot 4 is out of range, so the row ignores this choice and all three of its ids stay zero.
    outOfRange.item_goods_pooot = 4;
    outOfRange.item_goods_id = Value("56");
    showTable({row, outOfRange});
    EXPECT_EQ(cellAt(0).xslb_item_label(3).text(), "灵石");
    EXPECT_EQ(cellAt(0).xslb_root_num_slot(3).text(), "8");
    EXPECT_EQ(cellAt(0).s_goodsid(3), 55);
    EXPECT_EQ(cellAt(0).xslb_item_label(1).text(), "道具");
    EXPECT_EQ(cellAt(1).s_goodsid(1) + cellAt(1).s_goodsid(2) + cellAt(1).s_goodsid(3), 0);
    // chooseItem accepts only slots 1 to 3 and returns false for 0 or 4.
    EXPECT_FALSE(GroupModel().chooseItem(0, item(1)));
    EXPECT_FALSE(GroupModel().chooseItem(4, item(1)));
}

TEST_F(GroupCellTest, FramesAt375AndTheSlotsKeepTheirsInTheStack) {
    showTable({pack(1, 9.9)});
    GroupCell& cell = cellAt(0);
    EXPECT_EQ(cell.title_bg_View().frame(), Rect(0, 0, 330, 25));
    EXPECT_EQ(cell.body_bg_View().frame(), Rect(0, 27, 330, 80));
    EXPECT_EQ(cell.xslb_stack().frame(), Rect(95, 5, 165, 70));
    // The slots step by 55 points, each 50 wide with a 5-point gap: slot 2 sits at 55 and slot 3
    // at 110.
    EXPECT_EQ(cell.xslb_item_view(2).frame(), Rect(55, 1, 50, 70));
    EXPECT_EQ(cell.xslb_item_view(3).frame(), Rect(110, 1, 50, 70));
    EXPECT_EQ(cell.xslb_item_button().frame(), Rect(259, 25, 65, 30));
    // The slots sit in the stack as plain subviews with fixed frames, not as arranged ones, so the
    // stack does not move them.
    EXPECT_TRUE(cell.xslb_stack().arrangedSubviews().empty());
}

// The band over each row names its pack, as the landscape row's does.
TEST_F(GroupCellTest, TheTitleBandNamesThePack) {
    GroupModel named = pack(1, 6);
    // title is set as a Value string; the second row's pack has none.
    named.title = Value("钻石自选礼包");
    showTable({named, pack(2, 9)});
    EXPECT_EQ(cellAt(0).xslb_title_layout().text(), "钻石自选礼包");
    EXPECT_EQ(cellAt(1).xslb_title_layout().text(), "") << "a pack without a title leaves the band empty";
    EXPECT_TRUE(cellAt(0).xslb_title_layout().isDescendantOf(cellAt(0).title_bg_View()));
}

}  // namespace
