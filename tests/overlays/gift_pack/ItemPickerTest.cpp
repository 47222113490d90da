// Both item pickers presented over a root on the virtual clock: the candidates kept, the frames by
// screen height, the pick handed back once, and closing without a pick.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "overlays/gift_pack/XslbAdditemLandes.h"
#include "overlays/gift_pack/XslbAdditemPopViewController.h"
#include "tests/overlays/gift_pack/GiftCellFixture.h"

namespace {

using oskit::Value;
using oskit::ui::Rect;
using oskit::ui::Size;

// Hears the picks of both forms, noting whether the picker was still shown.
class ItemPickerShop : public XslbAdditemPopViewDelegate, public XslbAdditemLandesDelegate {
public:
    // Keeps the root so that each pick can note whether the picker was still shown over it when
    // the pick arrived.
    explicit ItemPickerShop(oskit::ui::ViewController& root) : m_root(root) {}
    void transferData(const GroupModel& model, std::int64_t index) override {
        // The record joins the name and the row index as "name@index", so a single comparison
        // checks both.
        picks.push_back(model.goodsname.description() + "@" + std::to_string(index));
        stillShown.push_back(m_root.presentedViewController() != nullptr);
    }
    std::vector<std::string> picks;
    std::vector<bool> stillShown;

private:
    oskit::ui::ViewController& m_root;
};

// Candidates of goods 7, with two of another pack's in a row among them.
Value candidates(int ofSeven) {
    // Starts from an empty array. Goods 7 gives its parentid as the string "7" while the picker's
    // root goodsid is the integer 7, so keeping them needs a match across the two types.
    Value list{oskit::ValueArray()};
    for (int i = 1; i <= ofSeven; ++i) {
        list.append(Value::dictionary({{"parentid", "7"},
                                       {"goodsid", 100 + i},
                                       {"goodsname", "候选" + std::to_string(i)},
                                       {"goodsnum", i}}));
        if (i == 2) {
            // These two follow the second candidate; one has the integer parentid 8 and one the
            // non-numeric "x", and neither belongs to goods 7.
            list.append(Value::dictionary({{"parentid", 8}, {"goodsid", 200}, {"goodsname", "别的"}}));
            list.append(Value::dictionary({{"parentid", "x"}, {"goodsid", 201}, {"goodsname", "别的"}}));
        }
    }
    return list;
}

class ItemPickerTest : public GiftCellFixture {
protected:
    template <typename Picker>
    std::shared_ptr<Picker> present(const Value& items, std::int64_t row) {
        // Builds a new shop on each call, so its picks start empty for every picker shown.
        shop = std::make_shared<ItemPickerShop>(*window->rootViewController());
        auto picker = std::make_shared<Picker>();
        picker->setIndex(row);
        picker->setXslbItemdataArray(items);
        picker->setRoot_goodsid(7);
        picker->setDelegate(shop);
        picker->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.5));
        // The half-transparent black view is shown over the current context, so the root stays
        // visible under the picker.
        picker->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        window->rootViewController()->present(picker, true);
        settle();
        return picker;
    }

    std::shared_ptr<ItemPickerShop> shop;
};

TEST_F(ItemPickerTest, PortraitKeepsTheRowsCandidatesInThreeColumnsAt375x667) {
    openWindow({375, 667});
    auto picker = present<XslbAdditemPopViewController>(candidates(7), 4);
    // The panel's parts are tied to it: the close mark sits 10 above the panel at x 20 + 335 − 30,
    // the title 5 below its top, and the grid is inset 10 at the sides, 40 at the top and 22 at
    // the bottom (460.25 − 438.25).
    EXPECT_EQ(picker->root_view().frame(), Rect(20, 226.75, 335, 233.5));
    EXPECT_EQ(picker->root_back_img().frame(), Rect(325, 216.75, 40, 40));
    EXPECT_EQ(picker->root_title().frame(), Rect(20, 231.75, 335, 20));
    EXPECT_EQ(picker->collectionView().frame(), Rect(30, 266.75, 315, 171.5));
    EXPECT_EQ(picker->root_title().text(), "选择道具");
    const auto& views = picker->view().subviews();
    ASSERT_EQ(views.size(), 4u);
    // The grid is the last of four subviews, so it is drawn above the others and takes the taps
    // first.
    EXPECT_EQ(views[3].get(), &picker->collectionView()) << "the grid lies on top";

    // The two candidates of another pack are dropped; seven make three rows of 101 x 80 tiles.
    oskit::ui::CollectionView& grid = picker->collectionView();
    // Of the nine entries, the two from another pack are left out, which leaves seven.
    ASSERT_EQ(grid.numberOfItems(0), 7);
    // Index 2 holds 候选3, which shows the two dropped entries that came after 候选2 leave no gap.
    EXPECT_EQ(picker->xslbItemdataArray()[2]["goodsname"].description(), "候选3");
    EXPECT_EQ(grid.frameForItem({0, 0}).size, (Size{101, 80}));
    // Three columns: tile 2 shares tile 0's row, while tiles 3 and 6 start the second and third
    // rows.
    EXPECT_EQ(grid.frameForItem({0, 2}).origin.y, grid.frameForItem({0, 0}).origin.y);
    EXPECT_GT(grid.frameForItem({0, 6}).origin.y, grid.frameForItem({0, 3}).origin.y);
    EXPECT_GT(grid.contentSize().height, grid.bounds().size.height) << "the grid scrolls";
    EXPECT_LE(grid.frameForItem({0, 3}).maxY(), grid.bounds().size.height)
        << "two whole rows show, names too";
    auto tile = std::dynamic_pointer_cast<PopCell>(grid.cellForItem({0, 1}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->title_View().text(), "候选2");
    EXPECT_EQ(tile->num_View().text(), "2");
    EXPECT_EQ(tile->bg_View().frame(), Rect(20.5, 0, 60, 60));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_item_picker_375x667.png")));

    // A tap on the third candidate's picture: one pick with the row, told while still shown.
    driver->tap(std::dynamic_pointer_cast<PopCell>(grid.cellForItem({0, 2}))->Image_View());
    settle();
    // Index 4 is the row passed to present; the delegate hears it once, and the picker then
    // closes.
    EXPECT_EQ(shop->picks, (std::vector<std::string>{"候选3@4"}));
    EXPECT_EQ(shop->stillShown, (std::vector<bool>{true}));
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

TEST_F(ItemPickerTest, TapsOffTheTilesCloseWithoutAPick) {
    openWindow({375, 667});
    const struct {
        const char* where;
        oskit::ui::Point point;
        bool closes;
    } cases[] = {{"panel below the grid", {100, 440}, true},
                 {"title", {187, 240}, true},
                 {"close mark over the panel", {340, 235}, true},
                 {"outside the panel", {187, 100}, false},
                 {"grid off the tiles", {330, 400}, false}};
    for (const auto& c : cases) {
        // A new picker with three candidates is shown for each case, so no case sees the state
        // left by the one before it.
        auto picker = present<XslbAdditemPopViewController>(candidates(3), 0);
        driver->tap(c.point);
        settle();
        EXPECT_TRUE(shop->picks.empty()) << c.where;
        EXPECT_EQ(window->rootViewController()->presentedViewController() == nullptr, c.closes) << c.where;
        // Dismisses a picker that stayed open so the next case presents over a bare root.
        if (window->rootViewController()->presentedViewController()) {
            window->rootViewController()->dismiss(false);
            settle();
        }
    }
    // Without a delegate a pick only closes.
    auto picker = std::make_shared<XslbAdditemPopViewController>();
    picker->setXslbItemdataArray(candidates(1));
    picker->setRoot_goodsid(7);
    window->rootViewController()->present(picker, false);
    settle();
    driver->tap(
        std::dynamic_pointer_cast<PopCell>(picker->collectionView().cellForItem({0, 0}))->Image_View());
    settle();
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

TEST_F(ItemPickerTest, PortraitHeightsWithoutFramesTakeTheNearestSet) {
    const struct {
        Size screen;
        Rect panel;
        Rect grid;
    } cases[] = {
        {{375, 812}, Rect(20, 263, 335, 286), Rect(30, 303, 315, 194)},
        // tavix-app's 540 x 960 takes the 812 set, 480 and 736 the 667 set.
        {{540, 960}, Rect(20, 300, 500, 360), Rect(30, 340, 480, 268)},
        {{320, 480}, Rect(20, 180, 280, 140), Rect(30, 220, 260, 78)},
        {{414, 736}, Rect(20, 244, 374, 268), Rect(30, 284, 354, 206)},
    };
    for (const auto& c : cases) {
        // In each case the panel is the screen width minus 40, and the grid sits 10 inside it and
        // 40 below its top. For example, at 540 x 960 the panel is 20, 300, 500 wide and the grid
        // is 30, 340.
        const auto frames = XslbAdditemPopViewController::framesFor(c.screen);
        EXPECT_EQ(frames.panel, c.panel) << c.screen.height;
        EXPECT_EQ(frames.grid, c.grid) << c.screen.height;
    }
    openWindow({540, 960});
    auto picker = present<XslbAdditemPopViewController>(candidates(4), 1);
    EXPECT_EQ(picker->root_view().frame(), Rect(20, 300, 500, 360));
    EXPECT_EQ(picker->root_title().frame(), Rect(20, 307, 500, 20));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_item_picker_540x960.png")));
    // This point lies in the panel (y 300 to 660) but below the grid (which ends at 608), the kind
    // of spot that closes the portrait picker.
    driver->tap(oskit::ui::Point{270, 640});
    settle();
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr) << "closes on every height";
}

TEST_F(ItemPickerTest, LandscapePicksFromNinetyFivePointTiles) {
    openWindow({667, 375});
    auto picker = present<XslbAdditemLandes>(candidates(6), 2);
    // The panel is centred at half the width and three quarters of the height: 667 / 2 = 333.5 and
    // (667 − 333.5) / 2 = 166.75, while 375 × 0.75 = 281.25 and (375 − 281.25) / 2 = 46.875.
    EXPECT_EQ(picker->root_view().frame(), Rect(166.75, 46.875, 333.5, 281.25));
    oskit::ui::CollectionView& grid = picker->collectionView();
    ASSERT_EQ(grid.numberOfItems(0), 6);
    EXPECT_EQ(grid.frameForItem({0, 0}).size, (Size{95, 95}));
    auto tile = std::dynamic_pointer_cast<SxlbPocCell>(grid.cellForItem({0, 0}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->title_View().frame(), Rect(10, 60, 60, 20));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_item_picker_landscape_667x375.png")));
    driver->tap(std::dynamic_pointer_cast<SxlbPocCell>(grid.cellForItem({0, 1}))->Image_View());
    settle();
    // The second tile is 候选2, and 2 is the row passed to present.
    EXPECT_EQ(shop->picks, (std::vector<std::string>{"候选2@2"}));
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

}  // namespace
