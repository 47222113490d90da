// The landscape shop's frame built on a window on the virtual clock: the offsets that switch on
// the screen's width, the frames the constraints give at 812 x 375, and the frame's pictures at
// three landscape sizes under test-artifacts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/foundation/RandomSource.h"
#include "overlays/gift_pack/DiscountGiftLayoutViews.h"
#include "tests/overlays/gift_pack/GiftCellFixture.h"

namespace {

using oskit::ui::Rect;
using oskit::ui::Size;
using Tab = DiscountGiftLayoutViews::Tab;

class LandscapeFrameTest : public GiftCellFixture {
protected:
    void TearDown() override {
        oskit::RandomSource::reset();
        GiftCellFixture::TearDown();
    }
    DiscountGiftLayoutViews& build(Size size) {
        openWindow(size);
        views.build(window->rootViewController()->view(), size);
        settle();
        return views;
    }
    DiscountGiftLayoutViews views;
};

TEST_F(LandscapeFrameTest, WiderThan667MovesThePanelIn) {
    const struct {
        double width;
        double panelLeft, panelRight, backgroundRight;
    } cases[] = {{667, 20, 667 - 50, 667 - 50}, {668, 100, 668 - 80, 668 - 80 - 20}, {960, 100, 880, 860}};
    for (const auto& c : cases) {
        DiscountGiftLayoutViews frame;
        openWindow({c.width, 375});
        frame.build(window->rootViewController()->view(), {c.width, 375});
        settle();
        // The edges win over the panel's width of W - W/5.
        EXPECT_EQ(frame.rootView().frameInWindow().minX(), c.panelLeft) << c.width;
        EXPECT_EQ(frame.rootView().frameInWindow().maxX(), c.panelRight) << c.width;
        EXPECT_EQ(frame.rootViewImg().frameInWindow().minX(), c.panelLeft + 80) << c.width;
        EXPECT_EQ(frame.rootViewImg().frameInWindow().maxX(), c.backgroundRight) << c.width;
    }
}

TEST_F(LandscapeFrameTest, SolvedFramesAt812By375) {
    std::vector<std::uint32_t> draws = {255, 0, 384};
    oskit::RandomSource::setSource([&] {
        const std::uint32_t value = draws.front();
        draws.erase(draws.begin());
        return value;
    });
    build({812, 375});
    const struct {
        const char* name;
        const oskit::ui::View& view;
        Rect frame;
    } cases[] = {
        {"panel", views.rootView(), Rect(100, 0, 632, 375)},
        {"background", views.rootViewImg(), Rect(180, 20, 532, 355)},
        {"tab 1 button", views.tabButton(Tab::kTimeLimited), Rect(100, 80, 120, 60)},
        {"tab 3 button", views.tabButton(Tab::kPurchaseLimited), Rect(100, 210, 120, 60)},
        {"close", views.rootColse(), Rect(677, 30, 45, 45)},
        {"chest", views.rootGiftImge(), Rect(692, 325, 50, 50)},
        {"tab 1 container", *views.tab(Tab::kTimeLimited).container, Rect(220, 80, 472, 274)},
        {"tab 1 title bar", *views.tab(Tab::kTimeLimited).titleBar, Rect(230, 80, 462, 40)},
        {"tab 1 accent", *views.tab(Tab::kTimeLimited).accentBar, Rect(230, 85, 5, 30)},
        {"tab 1 underline", *views.tab(Tab::kTimeLimited).underline, Rect(240, 115, 120, 2)},
        {"sponsorship button", views.ZzlbLqBtn(), Rect(602, 80, 80, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.view.frameInWindow(), c.frame) << c.name;
    }
    // The container ends above the background's drawn border (16 of 355 points); the list sits 10
    // inside the bar's left and 15 inside its right, 10 above the container's foot.
    const Rect list = views.xslbTableView().frameInWindow();
    EXPECT_EQ(list.minX(), 240);
    EXPECT_EQ(list.maxX(), 677);
    EXPECT_EQ(list.maxY(), 344);
    EXPECT_EQ(list.minY(), views.tab(Tab::kTimeLimited).intro->frameInWindow().maxY() + 5);
    EXPECT_EQ(views.ZzzlbCollectionView().frameInWindow().maxY(), 349);
    // Only tab 1 shows; the sponsorship button's colour is drawn at random (384 wraps to 128), dark
    // enough for its white title.
    EXPECT_FALSE(views.tab(Tab::kTimeLimited).container->isHidden());
    EXPECT_TRUE(views.tab(Tab::kSponsorship).container->isHidden());
    EXPECT_EQ(views.ZzlbLqBtn().backgroundColor(), (oskit::ui::Color{0.42, 0, 128.0 / 255 * 0.42, 1}));
}

TEST_F(LandscapeFrameTest, FramePictures) {
    const Size sizes[] = {{812, 375}, {667, 375}, {960, 540}};
    for (const Size& size : sizes) {
        DiscountGiftLayoutViews frame;
        openWindow(size);
        frame.build(window->rootViewController()->view(), size);
        settle();
        const std::string name = "gift_landscape_frame_" + std::to_string(static_cast<int>(size.width)) +
                                 "x" + std::to_string(static_cast<int>(size.height)) + ".png";
        ASSERT_TRUE(driver->writePng(testsupport::artifactPath(name)));
    }
}

}  // namespace
