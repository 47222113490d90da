/*
 * Drives a 320 x 480 scroll view over 2000 points of content with TestDriver drags and
 * virtual-clock advances, checking offsets, deceleration, rubber-banding, paging, animated
 * offsets, touch cancellation, nested scroll views, pull-to-refresh header and footer, and scroll
 * indicators. Journal turns delegate callbacks into strings so their order can be compared whole.
 * SetUp builds a fresh scroll view for each test, points its delegate at the journal and adds it
 * to the window, so every test starts at offset 0 with an empty journal.
 */
#include <gtest/gtest.h>

#include "oskit/ui/Button.h"
#include "oskit/ui/RefreshControl.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/TestDriver.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

class Journal : public ScrollViewDelegate {
public:
    std::vector<std::string> events;
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    // The decelerate flag goes into the text, so a slow release and a flick give different
    // entries.
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        events.push_back("didEndScrollingAnimation");
    }
};

class Scrolling : public ::testing::Test {
protected:
    void SetUp() override {
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        scroll->setContentSize({320, 2000});
        scroll->setDelegate(&journal);
        window->addSubview(scroll);
    }
    // Vertical content offset, the value most tests check.
    double y() const { return scroll->contentOffset().y; }

    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
    Journal journal;
    std::shared_ptr<ScrollView> scroll;
};

}  // namespace

TEST_F(Scrolling, TheContentFollowsTheFingerAndStopsWhereItIsLetGoSlowly) {
    driver.drag({160, 400}, {160, 150});
    // A 250-point drag up moves the offset from 0 to 250 exactly; a slow release leaves nothing
    // moving.
    EXPECT_EQ(y(), 250);
    EXPECT_FALSE(scroll->isMoving());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
}

TEST_F(Scrolling, AFlickDeceleratesAndStopsInsideTheContent) {
    driver.drag({160, 400}, {160, 200}, 5, 0.1);  // 2000 points a second
    EXPECT_TRUE(scroll->isDecelerating());
    // Offset at release; 0.5 s later it must be over 300 further, and after 5 more seconds at rest
    // no further than maximumOffset.
    const double released = y();
    driver.advance(0.5);
    const double later = y();
    EXPECT_GT(later, released + 300);
    driver.advance(5);
    EXPECT_FALSE(scroll->isMoving());
    EXPECT_GT(y(), later);
    EXPECT_LE(y(), scroll->maximumOffset().y);
    EXPECT_EQ(journal.events.back(), "didEndDecelerating");
}

TEST_F(Scrolling, PastTheEdgeItRubberBandsAndSpringsBack) {
    driver.drag({160, 100}, {160, 300});  // pulled down 200 at the top
    // Past the edge the content moves less than the finger: between -50 and -200 for a 200-point
    // pull, then back to 0 within 1.5 s.
    EXPECT_LT(y(), -50);
    EXPECT_GT(y(), -200) << "resists the finger";
    driver.advance(1.5);
    EXPECT_EQ(y(), 0);
    // With bounces off the same pull cannot take the offset past 0.
    scroll->setBounces(false);
    driver.drag({160, 100}, {160, 300});
    EXPECT_EQ(y(), 0);
}

TEST_F(Scrolling, PagingSettlesOnAPage) {
    // Three pages of 320, so the offset can rest at 0, 320 or 640.
    scroll->setContentSize({960, 480});
    scroll->setPagingEnabled(true);
    driver.drag({300, 200}, {200, 200});  // less than half a page, slowly
    driver.advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 0);
    // 200 of 320 points is over half a page, so the next page is taken.
    driver.drag({300, 200}, {100, 200});  // more than half
    driver.advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 320);
    // 50 points in 0.05 s is a flick: under half a page, yet it turns the page.
    driver.drag({300, 200}, {250, 200}, 5, 0.05);  // a short flick turns the page too
    driver.advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 640);
    EXPECT_EQ(journal.events.back(), "didEndDecelerating");
}

TEST_F(Scrolling, AnimatedOffsetArrivesAndTellsTheDelegate) {
    // Eases out: past halfway after 0.15 s, at 600 by 0.35 s, and only the animation's end reaches
    // the delegate, with no drag events.
    scroll->setContentOffset({0, 600}, true);
    driver.advance(0.15);
    EXPECT_GT(y(), 300) << "eases out";
    EXPECT_LT(y(), 600);
    driver.advance(0.2);
    EXPECT_EQ(y(), 600);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"didEndScrollingAnimation"}));
}

TEST_F(Scrolling, ADragThatBeginsOnAButtonCancelsItsTouch) {
    int taps = 0;
    auto button = std::make_shared<Button>(Rect(100, 300, 120, 44));
    button->setTitle("Go");
    button->addAction([&](Control&) { ++taps; }, TouchUpInside);
    scroll->addSubview(button);
    driver.tap(*button);
    EXPECT_EQ(taps, 1);
    // The drag starts inside the button (100-220 by 300-344) and moves 220 up: the button's touch
    // is cancelled, taps stays 1, and the content scrolls 220.
    driver.drag({160, 320}, {160, 100});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(y(), 220);
}

TEST_F(Scrolling, AnInnerScrollViewTakesOnlyDragsAlongItsOwnAxis) {
    auto strip = std::make_shared<ScrollView>(Rect(0, 100, 320, 100));
    strip->setContentSize({1000, 100});
    scroll->addSubview(strip);
    // A sideways drag of 200 on the strip moves only the strip.
    driver.drag({300, 150}, {100, 150});
    EXPECT_EQ(strip->contentOffset().x, 200);
    EXPECT_EQ(y(), 0);
    // A vertical drag starting on the strip, 100 up, moves only the outer view and leaves the
    // strip where it was.
    driver.drag({160, 190}, {160, 90});
    EXPECT_EQ(strip->contentOffset(), (Point{200, 0}));
    EXPECT_EQ(y(), 100);
}

TEST_F(Scrolling, PullingTheHeaderPastItsHeightRefreshesUntilEnded) {
    int refreshes = 0;
    auto header = RefreshHeader::install(*scroll, [&] { ++refreshes; });
    // A pull of 80 points is not enough to refresh.
    driver.drag({160, 100}, {160, 180});  // not far enough
    driver.advance(1);
    EXPECT_EQ(refreshes, 0);
    driver.drag({160, 100}, {160, 400});
    // A 300-point pull refreshes during the drag itself, before any time passes.
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->stateLabel().text(), "正在刷新数据中...");
    driver.advance(1);
    // While refreshing, a top inset of kHeight holds the offset at -kHeight; endRefreshing removes
    // it and the offset returns to 0.
    EXPECT_EQ(y(), -RefreshHeader::kHeight) << "held open by the inset";
    header->endRefreshing();
    driver.advance(1);
    EXPECT_EQ(y(), 0);
    EXPECT_EQ(scroll->contentInset().top, 0);
}

TEST_F(Scrolling, TheFooterLoadsAtTheEndUntilThereIsNoMoreData) {
    int loads = 0;
    auto footer = RefreshFooter::install(*scroll, [&] { ++loads; });
    footer->setNoMoreDataText("已全部加载完毕");
    scroll->setContentOffset({0, 1000});
    EXPECT_EQ(loads, 0);
    // An offset of 2000 + kHeight - 480 shows the footer below the content whole and loads once.
    scroll->setContentOffset({0, 2000 + RefreshFooter::kHeight - 480});
    EXPECT_EQ(loads, 1);
    scroll->setContentOffset({0, 1000});
    scroll->setContentOffset({0, scroll->maximumOffset().y});
    EXPECT_EQ(loads, 1) << "fires once while loading";
    scroll->setContentSize({320, 3000});
    // The footer follows the content size: its top moves to the new 3000.
    EXPECT_EQ(footer->frame().origin.y, 3000);
    // With no more data the label shows the set text and reaching the end loads nothing until
    // resetNoMoreData.
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->stateLabel().text(), "已全部加载完毕");
    scroll->setContentOffset({0, scroll->maximumOffset().y});
    EXPECT_EQ(loads, 1);
    footer->resetNoMoreData();
    scroll->setContentOffset({0, 1000});
    scroll->setContentOffset({0, scroll->maximumOffset().y});
    EXPECT_EQ(loads, 2);
}

// A flick that loads and goes on past the rows the load added does not load again on the way: the
// next drag does.
TEST_F(Scrolling, TheFooterLoadsOncePerGesture) {
    int loads = 0;
    std::shared_ptr<RefreshFooter> footer;
    // The callback reads footer through the lambda's reference, assigned before any scroll can
    // trigger a load.
    footer = RefreshFooter::install(*scroll, [&] {
        ++loads;
        // The page lands at once: more rows, ready for the next load.
        scroll->setContentSize({320, scroll->contentSize().height + 600});
        footer->endRefreshing();
    });
    // 1400 plus 480 visible is short of the 2000-point end, so the flick has to carry the offset
    // past the load point.
    scroll->setContentOffset({0, 1400});
    driver.drag({160, 400}, {160, 100}, 3, 0.05);
    ASSERT_TRUE(scroll->isMoving());
    driver.advance(3);
    EXPECT_FALSE(scroll->isMoving());
    EXPECT_EQ(loads, 1);
    EXPECT_GT(y(), 2000 + RefreshFooter::kHeight - 480) << "the flick went on past the first end";
    EXPECT_DOUBLE_EQ(y(), scroll->maximumOffset().y) << "and came to rest at the new end";
    // A slow drag near the new end is a new gesture and loads a second time.
    driver.drag({160, 400}, {160, 300}, 4, 1.0);
    EXPECT_EQ(loads, 2);
}

TEST_F(Scrolling, IndicatorsShowWhereTheVisiblePartLiesWhileMovingAndFadeAfter) {
    EXPECT_EQ(scroll->verticalScrollIndicator(), nullptr);
    scroll->setContentOffset({0, 500});
    EXPECT_EQ(scroll->verticalScrollIndicator(), nullptr) << "a jump set by code shows none";
    scroll->setContentOffset({0, 0});
    driver.drag({160, 400}, {160, 100}, 4, 1.0);  // slowly: no deceleration
    const View* bar = scroll->verticalScrollIndicator();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(scroll->horizontalScrollIndicator(), nullptr) << "nothing to scroll sideways";
    EXPECT_EQ(scroll->subviews().back().get(), bar) << "above the content";
    EXPECT_FALSE(bar->isUserInteractionEnabled());
    // 480 of 2000 shown: a bar about a quarter of the track, at 300 / 1520 of the way, at the right.
    const double track = 480 - 6;
    const Rect f = bar->frame();
    // Track 474 with 3-point insets: height 474 × 480 / 2000 ≈ 113.8, top below the visible top ≈
    // 3 + 300 / 1520 × (474 - 113.8) ≈ 74.1.
    EXPECT_NEAR(f.size.height, track * 480 / 2000, 0.5);
    EXPECT_NEAR(f.minY() - scroll->contentOffset().y - 3, 300.0 / 1520 * (track - f.size.height), 0.5);
    EXPECT_EQ(f.maxX(), 320 - 3);
    EXPECT_EQ(f.size.width, ScrollView::kIndicatorThickness);
    // Halfway through the fade, after its delay, the bar's alpha has dropped below 0.9.
    driver.advance(ScrollView::kIndicatorFadeDelay + ScrollView::kIndicatorFadeDuration / 2);
    EXPECT_LT(bar->presentationAlpha(), 0.9) << "fading";
    // A drag during the fade brings it back.
    driver.drag({160, 300}, {160, 250}, 4, 1.0);
    ASSERT_NE(scroll->verticalScrollIndicator(), nullptr);
    EXPECT_EQ(scroll->verticalScrollIndicator()->presentationAlpha(), 1);
    driver.advance(2);
    EXPECT_EQ(scroll->verticalScrollIndicator(), nullptr) << "gone after the fade";
    // Pulled past the top the bar shrinks; hidden indicators never show.
    driver.drag({160, 100}, {160, 700}, 4, 1.0);
    ASSERT_NE(scroll->verticalScrollIndicator(), nullptr);
    EXPECT_LT(scroll->verticalScrollIndicator()->frame().size.height, track * 480 / 2000 - 20);
    EXPECT_GE(scroll->verticalScrollIndicator()->frame().size.height, 7);
    driver.advance(3);
    // With the vertical indicator turned off even a drag shows none.
    scroll->setShowsVerticalScrollIndicator(false);
    driver.drag({160, 400}, {160, 100}, 4, 1.0);
    EXPECT_EQ(scroll->verticalScrollIndicator(), nullptr);
}
