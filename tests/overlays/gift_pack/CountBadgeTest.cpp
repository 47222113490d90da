// Goods counts on their badges: every count, one digit or five, fits its badge inside its icon
// frame and reads over the icon, in each kind of tile the shop shows, at both phone widths.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "oskit/app/AppPaths.h"
#include "overlays/gift_pack/GroupCell.h"
#include "overlays/gift_pack/PopgiftModel.h"
#include "overlays/gift_pack/RewardTile.h"
#include "overlays/gift_pack/XglbItemColl.h"
#include "overlays/gift_pack/ZzlbCell.h"
#include "tests/overlays/ReadableText.h"
#include "tests/overlays/gift_pack/GiftCellFixture.h"

namespace {

using oskit::Value;
using oskit::ui::Rect;

// What a tile shows of one count: the badge, the icon frame it belongs in and the icon under it.
struct Shown {
    // The label that shows the count, the view whose frame the badge must stay within, and the
    // image view drawn under the badge.
    oskit::ui::Label* count;
    oskit::ui::View* plate;
    oskit::ui::ImageView* icon;
};

class CountBadgeTest : public GiftCellFixture {
protected:
    void SetUp() override {
        GiftCellFixture::SetUp();
        // This runs after the fixture's own set-up, so the cells built in the test find their
        // resources under the build directory.
        oskit::AppPaths::setResourceDirectory(TAVIX_BINARY_DIR "/resources");
    }

public:
    // `view` on the window's root at `frame`.
    template <typename V>
    std::shared_ptr<V> place(std::shared_ptr<V> view, Rect frame) {
        // The typed pointer is returned so callers can reach cell-specific accessors.
        view->setFrame(frame);
        window->rootViewController()->view().addSubview(view);
        return view;
    }
};

// Only the count varies between cases. It is passed as text under "goodsnum", and the other fields
// are fixed.
Value goods(const std::string& count) {
    return Value::dictionary(
        {{"goodsid", 7}, {"goodsname", "钻石碎片"}, {"goodsnum", count}, {"price", "6"}});
}

TEST_F(CountBadgeTest, EveryCountFitsItsBadgeAndReadsOverTheIcon) {
    const struct {
        const char* name;
        std::function<Shown(CountBadgeTest&, const std::string&, double width)> show;
    } tiles[] = {
        {"pack goods",
         [](CountBadgeTest& t, const std::string& count, double width) {
             // The pack cell spans the screen less 20 points, for example 355 wide at 375.
             auto cell = t.place(std::make_shared<GroupCell>(), Rect(10, 100, width - 20, 110));
             cell->setModel(GroupModel::groupModelWithDict(goods(count)));
             return Shown{&cell->xslb_root_num(), cell->xslb_left_img().superview(), &cell->xslb_left_img()};
         }},
        {"picked slot",
         [](CountBadgeTest& t, const std::string& count, double width) {
             auto cell = t.place(std::make_shared<GroupCell>(), Rect(10, 100, width - 20, 110));
             // The root pack gets count "1" and slot 2 gets the count under test, so the slot's
             // own badge is what is checked.
             GroupModel model = GroupModel::groupModelWithDict(goods("1"));
             model.chooseItem(2, GroupModel::groupModelWithDict(goods(count)));
             cell->setModel(model);
             return Shown{&cell->xslb_root_num_slot(2), &cell->xslb_item_img(2), &cell->xslb_item_img_sub(2)};
         }},
        {"purchase-limited goods",
         [](CountBadgeTest& t, const std::string& count, double) {
             // This tile is a fixed 80 by 75, whatever the screen width.
             auto cell = t.place(std::make_shared<XglbItemColl>(), Rect(20, 100, 80, 75));
             cell->setXglbitemmodel(XglbItemModel::XglbItemDict(goods(count)));
             return Shown{&cell->good_num(), &cell->item_img_bg(), &cell->icon()};
         }},
        {"sponsorship goods",
         [](CountBadgeTest& t, const std::string& count, double width) {
             // Sponsorship tiles sit two to a row: (375 - 65) / 2 = 155 wide, or 237.5 at 540.
             auto cell = t.place(std::make_shared<ZzlbCell>(), Rect(20, 100, (width - 65) / 2, 150));
             cell->setZzlbmodel(GroupModel::groupModelWithDict(goods(count)));
             return Shown{&cell->good_num(), &cell->img_bg_View(), &cell->icon()};
         }},
        {"reward",
         [](CountBadgeTest& t, const std::string& count, double) {
             auto cell =
                 t.place(std::make_shared<PopzpCellCollectionViewCell>("tile"), Rect(20, 100, 100, 80));
             cell->setGiftmodel(PopgiftModel::PopgiftDict(goods(count)));
             return Shown{&cell->num_View(), &cell->bg_View(), &cell->Image_View()};
         }},
    };
    for (double width : {375.0, 540.0}) {
        for (const auto& tile : tiles) {
            // The counts run from one to five digits, and "20000" is the widest badge text.
            for (const std::string count : {"3", "2", "110", "300", "5000", "20000"}) {
                SCOPED_TRACE(std::string(tile.name) + " " + count + " at " + std::to_string(int(width)));
                // A fresh window is opened for every case, so tiles from earlier cases don't stay
                // on screen.
                openWindow({width, width == 375 ? 667.0 : 960.0});
                const Shown shown = tile.show(*this, count, width);
                // A light picture fills the icon: the count must stay on top of it.
                shown.icon->setImage(oskit::ui::Image::filled(shown.icon->bounds().size, 1, 0.9, 0.6, 1));
                // Frames are read only after layout has settled.
                settle();
                // The count text must reach the badge unchanged.
                ASSERT_EQ(shown.count->text(), count);
                const Rect badge = shown.count->frameInWindow();
                const Rect plate = shown.plate->frameInWindow();
                // The label's preferred width for its text must not exceed the badge's actual
                // width, or the count would be clipped.
                EXPECT_LE(shown.count->sizeThatFits({0, 0}).width, badge.size.width)
                    << "the text fits its badge";
                // The badge must lie inside the plate on all four sides, compared in window
                // coordinates.
                EXPECT_GE(badge.minX(), plate.minX());
                EXPECT_LE(badge.maxX(), plate.maxX());
                EXPECT_GE(badge.minY(), plate.minY());
                EXPECT_LE(badge.maxY(), plate.maxY());
                // Its right edge follows the frame's, however wide the frame is drawn.
                EXPECT_GE(badge.maxX(), plate.maxX() - 6);
                bool read = false;
                // A reading counts only if it has the same text and its centre is within 1 point
                // of the badge's centre.
                for (const readabletext::Reading& r : readabletext::readTexts(*window)) {
                    if (r.text == count && std::abs(r.frame.midX() - badge.midX()) < 1 &&
                        std::abs(r.frame.midY() - badge.midY()) < 1) {
                        read = true;
                        // 4.5 is the usual minimum contrast ratio for normal-size text. At least
                        // 90% of the text must show.
                        EXPECT_GE(r.contrast, 4.5);
                        EXPECT_GE(r.shown, 0.9);
                    }
                }
                EXPECT_TRUE(read) << "the count is on screen";
            }
        }
    }
    // Each case reopens the window, so this picture shows only the final case: the reward tile
    // with "20000" at width 540.
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("gift_count_badges_540.png")));
}

}  // namespace
