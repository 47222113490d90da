// The reward pop-ups on a window driven on the virtual clock; their pictures at 375 x 667 and
// 812 x 375 are kept under test-artifacts.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "oskit/app/Png.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/PopDialog.h"
#include "overlays/gift_pack/PopLandesDialog.h"
#include "overlays/gift_pack/RewardTile.h"
#include "tests/support/TestArtifacts.h"

namespace {

using oskit::Value;
using oskit::ui::Rect;
using oskit::ui::Size;

// Records each text the pop-up sends and, beside it, whether the root still had a controller
// presented at that moment; a `true` there shows the delegate was told before the dismissal, not
// after it.
class Listener : public PopDialogDelegate {
public:
    // Holds the root by reference, so the root must outlive the listener; here the window's root
    // does.
    explicit Listener(oskit::ui::ViewController& root) : m_root(root) {}
    void poptransferData(const std::string& text) override {
        heard.push_back(text);
        stillShown.push_back(m_root.presentedViewController() != nullptr);
    }
    std::vector<std::string> heard;
    std::vector<bool> stillShown;

private:
    oskit::ui::ViewController& m_root;
};

class RewardPopupTest : public ::testing::Test {
protected:
    // The driver is reset before the window because it was built on that window; the screen goes
    // back to 375 x 667 so the next test starts from portrait.
    void TearDown() override {
        driver.reset();
        window.reset();
        oskit::ui::Screen::main().setSize({375, 667});
    }

    // The old driver is dropped before the window it drives is replaced, and the screen size is
    // set before the new window is built so both agree.
    void openWindow(Size size) {
        driver.reset();
        oskit::ui::Screen::main().setSize(size);
        window = std::make_shared<oskit::ui::Window>(size, loop);
        window->setBackgroundColor(oskit::ui::Color::hex(0x3A6EA5));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
    }

    // Presented over the root as the shops present it.
    template <typename Popup>
    std::shared_ptr<Popup> present(const Value& goods, std::int32_t type,
                                   std::shared_ptr<Listener> delegate = {}) {
        auto popup = std::make_shared<Popup>();
        popup->setItemdataArray(goods);
        popup->setType(type);
        popup->setDelegate(delegate);
        popup->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.5));
        popup->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        // The one-second advance lets the animated presentation finish before any frame is read.
        window->rootViewController()->present(popup, true);
        driver->advance(1);
        driver->settle();
        return popup;
    }

    // Goods named 宝石1 … 宝石count with goodsnum i × 10; in gifts(7) item 1 is 宝石2 with 20, as the
    // tile checks below expect.
    static Value gifts(int count) {
        Value goods{oskit::ValueArray()};
        for (int i = 1; i <= count; ++i) {
            goods.append(
                Value::dictionary({{"goodsname", "宝石" + std::to_string(i)}, {"goodsnum", i * 10}}));
        }
        return goods;
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};

TEST_F(RewardPopupTest, PortraitGeometryAt375x667) {
    openWindow({375, 667});
    auto popup = present<PopDialog>(gifts(7), 1);
    // The grid sits 10 in from each side of the panel, 40 below its top and 50 above its bottom:
    // 30 = 20 + 10, 315 = 335 − 20, 266.75 = 226.75 + 40, and 266.75 + 143.5 = 410.25 = 460.25 −
    // 50.
    EXPECT_EQ(popup->root_view().frame(), Rect(20, 226.75, 335, 233.5));
    EXPECT_EQ(popup->root_back_img().frame(), Rect(325, 216.75, 40, 40));
    EXPECT_EQ(popup->root_title().frame(), Rect(20, 231.75, 335, 20));
    EXPECT_EQ(popup->collectionView().frame(), Rect(30, 266.75, 315, 143.5));
    EXPECT_EQ(popup->root_title().text(), "奖励道具");
    // Stacking from the bottom: panel, close mark, title, grid.
    const auto& views = popup->view().subviews();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0].get(), &popup->root_view());
    EXPECT_EQ(views[3].get(), &popup->collectionView());

    // Three 101 x 80 tiles a row; seven goods make three rows.
    oskit::ui::CollectionView& grid = popup->collectionView();
    // Three tiles fit a row because 3 × 101 = 303 ≤ 315 but 4 × 101 = 404 > 315; seven goods then
    // fall into rows of 3, 3 and 1.
    ASSERT_EQ(grid.numberOfItems(0), 7);
    EXPECT_EQ(grid.frameForItem({0, 0}).size, (Size{101, 80}));
    EXPECT_DOUBLE_EQ(grid.frameForItem({0, 2}).origin.y, grid.frameForItem({0, 0}).origin.y);
    EXPECT_GT(grid.frameForItem({0, 3}).origin.y, grid.frameForItem({0, 2}).origin.y);
    EXPECT_GT(grid.frameForItem({0, 6}).origin.y, grid.frameForItem({0, 3}).origin.y);
    auto* tile = dynamic_cast<RewardTile*>(grid.cellForItem({0, 1}).get());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->title_View().text(), "宝石2");
    EXPECT_EQ(tile->num_View().text(), "20");
    // The 60 x 60 plate is centred across the 101-wide tile: 50.5 − 30 = 20.5.
    EXPECT_EQ(tile->bg_View().frame(), Rect(101 / 2.0 - 30, 0, 60, 60));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_reward_popup_375x667.png")));
}

TEST_F(RewardPopupTest, LandscapeGeometryAt812x375) {
    openWindow({812, 375});
    auto popup = present<PopLandesDialog>(gifts(9), 1);
    // The panel is half the width and three quarters of the height, centred: 406 = 812 / 2 at 203,
    // and 281.25 = 375 × 0.75 at (375 − 281.25) / 2 = 46.875.
    EXPECT_EQ(popup->root_view().frame(), Rect(203, 46.875, 406, 281.25));
    EXPECT_EQ(popup->collectionView().frame(), Rect(208, 91.875, 396, 206.25));
    oskit::ui::CollectionView& grid = popup->collectionView();
    // Four 95-wide tiles fit the 396-wide grid (380) and a fifth would not (475), so item 3 shares
    // row 0 and item 4 starts row 1.
    EXPECT_EQ(grid.frameForItem({0, 0}).size, (Size{95, 95}));
    EXPECT_DOUBLE_EQ(grid.frameForItem({0, 3}).origin.y, grid.frameForItem({0, 0}).origin.y) << "four a row";
    EXPECT_GT(grid.frameForItem({0, 4}).origin.y, grid.frameForItem({0, 0}).origin.y);
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_reward_popup_812x375.png")));
}

// A goods picture with clear corners (a blue diamond) as a file URL, which the loader reads at once.
std::string diamondUrl() {
    // Only pixels within a Manhattan distance of 20 from the centre are set, opaque (40, 120,
    // 230); the index is (y × 48 + x) × 4 into RGBA bytes, and the rest keep whatever the image
    // starts with.
    oskit::gl::Image diamond(48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (std::abs(x - 23.5) + std::abs(y - 23.5) <= 20) {
                const std::size_t at = (static_cast<std::size_t>(y) * 48 + static_cast<std::size_t>(x)) * 4;
                diamond.rgba[at] = 40;
                diamond.rgba[at + 1] = 120;
                diamond.rgba[at + 2] = 230;
                diamond.rgba[at + 3] = 255;
            }
        }
    }
    // The absolute path makes the file URL usable from any working directory.
    const std::string path = std::filesystem::absolute(testsupport::artifactPath("reward-goods-diamond.png"));
    EXPECT_TRUE(oskit::writePng(path, diamond));
    return "file://" + path;
}

TEST_F(RewardPopupTest, LandscapeTilesShowTheGoodsPictureAndTheCountBesideIt) {
    openWindow({960, 540});
    Value prizes{oskit::ValueArray()};
    for (const char* count : {"5", "60", "8888"}) {
        prizes.append(
            Value::dictionary({{"goods_name", "钻石"}, {"goods_num", count}, {"icon", diamondUrl()}}));
    }
    // Type 2 reads the goods_name, goods_num and icon keys.
    auto popup = present<PopLandesDialog>(prizes, 2);
    auto* tile = dynamic_cast<RewardTile*>(popup->collectionView().cellForItem({0, 0}).get());
    ASSERT_NE(tile, nullptr);
    // The shared loader answers on the main run loop, even for a file.
    for (int i = 0; i < 200 && !tile->Image_View().image(); ++i) {
        oskit::RunLoop::main().runOnce(0.01);
    }
    ASSERT_NE(tile->Image_View().image(), nullptr);
    driver->settle();
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_reward_popup_goods_960x540.png")));

    // Rendered at scale 2, so the lambdas below double point coordinates to find pixels.
    const oskit::gl::Image shot = oskit::ui::ViewRenderer::renderToImage(*window, 2.0);
    const Rect plate = tile->bg_View().frameInWindow();
    auto isCyan = [&](double x, double y) {
        const auto p = shot.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
        return p[0] < 110 && p[1] > 180 && p[2] > 180;
    };
    // The bounds bracket the diamond's own colour (40, 120, 230).
    auto isBlue = [&](double x, double y) {
        const auto p = shot.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
        return p[0] < 80 && p[1] > 90 && p[1] < 160 && p[2] > 200;
    };
    EXPECT_TRUE(isBlue(plate.midX(), plate.midY())) << "the picture over the plate";
    // The one-digit count shows on its badge over the picture's lower right corner.
    int cyan = 0;
    // Samples every half point in the plate's lower-right corner, 20 points wide and from 40
    // points below the plate's top; six cyan samples are enough to show the badge is there.
    for (double y = plate.minY() + 40; y < plate.maxY(); y += 0.5) {
        for (double x = plate.maxX() - 20; x < plate.maxX(); x += 0.5) {
            cyan += isCyan(x, y);
        }
    }
    EXPECT_GE(cyan, 6);
}

TEST_F(RewardPopupTest, PrizeGoodsShowTheirOwnKeys) {
    openWindow({375, 667});
    // The stray goodsname "x" must lose to goods_name for a type-2 pop-up.
    auto popup = present<PopDialog>(Value(oskit::ValueArray{Value::dictionary(
                                        {{"goods_name", "转盘奖"}, {"goods_num", "3"}, {"goodsname", "x"}})}),
                                    2);
    auto* tile = dynamic_cast<RewardTile*>(popup->collectionView().cellForItem({0, 0}).get());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->title_View().text(), "转盘奖");
    EXPECT_EQ(tile->num_View().text(), "3");
}

TEST_F(RewardPopupTest, ATapOnThePanelClosesOnceAndTellsTheDelegateFirst) {
    openWindow({375, 667});
    oskit::ui::ViewController& root = *window->rootViewController();
    // The points are in window coordinates against the portrait panel (226.75 to 460.25 high): 450
    // is below the grid's 410.25, 240 lies in the title, and (340, 235) lies inside the 40 x 40
    // close mark at (325, 216.75).
    const struct {
        const char* where;
        oskit::ui::Point point;
        bool closes;
        bool empty;
    } cases[] = {{"panel below the grid", {100, 450}, true, false},
                 {"title", {187, 240}, true, false},
                 {"close mark over the panel", {340, 235}, true, false},
                 {"outside the panel", {187, 100}, false, false},
                 {"a tile", {80, 300}, false, false},
                 {"panel of an empty pop-up", {100, 450}, true, true}};
    for (const auto& c : cases) {
        auto listener = std::make_shared<Listener>(root);
        // Value() gives the empty pop-up no goods at all.
        auto popup = present<PopDialog>(c.empty ? Value() : gifts(3), 1, listener);
        ASSERT_EQ(root.presentedViewController(), popup.get());
        driver->tap(c.point);
        driver->advance(1);
        driver->settle();
        EXPECT_EQ(listener->heard, c.closes ? std::vector<std::string>{"t"} : std::vector<std::string>{})
            << c.where;
        EXPECT_EQ(listener->stillShown, c.closes ? std::vector<bool>{true} : std::vector<bool>{}) << c.where;
        EXPECT_EQ(root.presentedViewController() == nullptr, c.closes) << c.where;
        // Clears a pop-up a non-closing tap left up, so the next case presents over a bare root.
        if (root.presentedViewController()) {
            root.dismiss(false);
            driver->settle();
        }
    }
    // Without a delegate closing only dismisses.
    present<PopDialog>(gifts(1), 1);
    driver->tap(oskit::ui::Point{100, 450});
    driver->advance(1);
    driver->settle();
    EXPECT_EQ(root.presentedViewController(), nullptr);
}

}  // namespace
