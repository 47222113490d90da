/*
 * Tests View geometry (frame, bounds, center, anchor point and transform), point conversion across
 * the view tree, subview ordering and hit testing. It also tests Control target-action and touch
 * events, tap gesture recognition, and TestDriver lookup by accessibility identifier. The geometry
 * and hit-testing tests are tables of named rows checked in a loop, so a failure reports which
 * case broke. Tests that need touches build their own Window over a RunLoop driven by a
 * VirtualClock, and tap or drag through the window or a TestDriver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "oskit/ui/Control.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/PassThroughView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// Compares each component within 1e-9 rather than exactly, since transforms such as the quarter
// turn carry floating-point rounding.
void expectRect(const Rect& actual, const Rect& expected, const char* name) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << name;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << name;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << name;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << name;
}

}  // namespace

TEST(ViewGeometry, FrameFollowsBoundsCenterAnchorAndTransform) {
    // Each row names a case, applies change to a fresh view framed at (10,20,100,50), whose center
    // is (60,45), and gives the expected frame, center and bounds afterwards. Bounds size 40×10
    // about that center gives a frame of (60-20, 45-5) = (40,40). Scale (2,0.5) gives 200×25, so
    // the frame is (60-100, 45-12.5) = (-40,32.5). A quarter turn gives a 50×100 box, so the frame
    // is (35,-5).
    struct Row {
        const char* name;
        void (*change)(View&);
        Rect frame;
        Point center;
        Rect bounds;
    } rows[] = {
        {"plain frame", [](View&) {}, Rect(10, 20, 100, 50), {60, 45}, Rect(0, 0, 100, 50)},
        {"anchor at the top-left keeps the position",
         [](View& v) {
             // The center stays at (60,45) and is now the top-left corner, so the frame moves to
             // (60,45).
             v.setAnchorPoint({0, 0});
         },
         Rect(60, 45, 100, 50),
         {60, 45},
         Rect(0, 0, 100, 50)},
        {"anchor at the bottom-right",
         [](View& v) {
             // The bottom-right corner now sits at (60,45), so the origin is (60-100, 45-50) =
             // (-40,-5).
             v.setAnchorPoint({1, 1});
         },
         Rect(-40, -5, 100, 50),
         {60, 45},
         Rect(0, 0, 100, 50)},
        {"bounds size keeps the center",
         [](View& v) { v.setBounds(Rect(0, 0, 40, 10)); },
         Rect(40, 40, 40, 10),
         {60, 45},
         Rect(0, 0, 40, 10)},
        {"bounds origin moves no frame",
         [](View& v) { v.setBounds(Rect(5, 7, 100, 50)); },
         Rect(10, 20, 100, 50),
         {60, 45},
         Rect(5, 7, 100, 50)},
        {"scale about the center",
         [](View& v) { v.setTransform(AffineTransform::scale(2, 0.5)); },
         Rect(-40, 32.5, 200, 25),
         {60, 45},
         Rect(0, 0, 100, 50)},
        {"quarter turn: the bounding box",
         [](View& v) { v.setTransform(AffineTransform::rotation(std::numbers::pi / 2)); },
         Rect(35, -5, 50, 100),
         {60, 45},
         Rect(0, 0, 100, 50)},
        {"translation",
         [](View& v) { v.setTransform(AffineTransform::translation(3, -4)); },
         Rect(13, 16, 100, 50),
         {60, 45},
         Rect(0, 0, 100, 50)},
        {"scale about a corner anchor",
         [](View& v) {
             // Scaling about the top-left anchor keeps the origin at (60,45) and doubles the size
             // to 200×100.
             v.setAnchorPoint({0, 0});
             v.setTransform(AffineTransform::scale(2, 2));
         },
         Rect(60, 45, 200, 100),
         {60, 45},
         Rect(0, 0, 100, 50)},
        {"frame set under an anchor",
         [](View& v) {
             // With the anchor at the top-left, setting the frame puts the center at the frame's
             // origin, (1,2).
             v.setAnchorPoint({0, 0});
             v.setFrame(Rect(1, 2, 30, 40));
         },
         Rect(1, 2, 30, 40),
         {1, 2},
         Rect(0, 0, 30, 40)},
    };
    for (const Row& row : rows) {
        auto view = std::make_shared<View>(Rect(10, 20, 100, 50));
        row.change(*view);
        expectRect(view->frame(), row.frame, row.name);
        EXPECT_NEAR(view->center().x, row.center.x, 1e-9) << row.name;
        EXPECT_NEAR(view->center().y, row.center.y, 1e-9) << row.name;
        expectRect(view->bounds(), row.bounds, row.name);
    }
}

TEST(ViewGeometry, PointsConvertThroughBoundsOriginsAndTransforms) {
    auto root = std::make_shared<View>(Rect(0, 0, 400, 400));
    auto parent = std::make_shared<View>(Rect(100, 100, 200, 200));
    parent->setBounds(Rect(10, 0, 200, 200));  // scrolled by 10
    auto child = std::make_shared<View>(Rect(20, 30, 40, 40));
    child->setTransform(AffineTransform::scale(2, 2));
    root->addSubview(parent);
    parent->addSubview(child);

    // child's (0,0): the frame of a doubled 40×40 box about (40,50) starts at (0,10) in the parent,
    // which shows x from 10: window (90,110).
    const Point top = child->convertPoint({0, 0}, nullptr);
    EXPECT_NEAR(top.x, 90, 1e-9);
    EXPECT_NEAR(top.y, 110, 1e-9);
    // Converting back from the window inverts the whole chain and returns the child's origin.
    const Point back = child->convertPointFrom(top, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The 40×40 child doubled is 80×80 at (90,110) in the window, matching the converted corner.
    expectRect(child->frameInWindow(), Rect(90, 110, 80, 80), "child in window");
    // The child's (40,40) lies +20,+20 from its middle (20,20). Scaled by 2 that is +40,+40 from
    // (40,50), giving (80,90) in the parent's bounds coordinates.
    const Point inParent = child->convertPoint({40, 40}, parent.get());
    EXPECT_NEAR(inParent.x, 80, 1e-9);
    EXPECT_NEAR(inParent.y, 90, 1e-9);
}

TEST(ViewTree, AddingAgainBringsToFrontAndMovingBetweenParentsDetaches) {
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto x = std::make_shared<View>();
    auto y = std::make_shared<View>();
    a->addSubview(x);
    a->addSubview(y);
    // Adding x again moves it to the end instead of holding it twice, so the count stays 2 with x
    // last.
    a->addSubview(x);
    ASSERT_EQ(a->subviews().size(), 2u);
    EXPECT_EQ(a->subviews().back(), x);
    // Adding x to b detaches it from a first.
    b->addSubview(x);
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(x->superview(), b.get());
    a->addSubview(a);  // a view is never its own subview
    x->addSubview(b);  // nor its ancestor's parent
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(x->subviews().size(), 0u);
    x->setTag(7);
    // viewWithTag finds the tagged view among b's subviews.
    EXPECT_EQ(b->viewWithTag(7), x.get());
    x->removeFromSuperview();
    EXPECT_EQ(x->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());
}

TEST(HitTesting, SkipsHiddenTransparentInertAndClippedViews) {
    VirtualClock clock;
    RunLoop loop(clock);
    Window window({300, 300}, loop);
    auto base = std::make_shared<View>(Rect(0, 0, 300, 300));
    window.addSubview(base);
    auto hidden = std::make_shared<View>(Rect(0, 0, 50, 50));
    hidden->setHidden(true);
    auto faint = std::make_shared<View>(Rect(50, 0, 50, 50));
    // 0.005 is below the 0.01 alpha cut-off, so the view is skipped; 0.02 below is above it and is
    // hit.
    faint->setAlpha(0.005);
    auto visibleEnough = std::make_shared<View>(Rect(100, 0, 50, 50));
    visibleEnough->setAlpha(0.02);
    auto inert = std::make_shared<View>(Rect(150, 0, 50, 50));
    inert->setUserInteractionEnabled(false);
    auto inertChild = std::make_shared<View>(Rect(0, 0, 50, 50));
    inert->addSubview(inertChild);
    auto clipper = std::make_shared<View>(Rect(0, 100, 50, 50));
    clipper->setClipsToBounds(true);
    // sticksOut reaches x=120, but hits beyond the clipper's 50-point width fall through to base.
    auto sticksOut = std::make_shared<View>(Rect(0, 0, 120, 50));
    clipper->addSubview(sticksOut);
    // Turned about its center (200,160), the 100×20 view covers (190,110,20,100). (200,120) falls
    // inside it, while (245,160), inside the unturned frame, now misses.
    auto rotated = std::make_shared<View>(Rect(150, 150, 100, 20));
    rotated->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    auto under = std::make_shared<View>(Rect(0, 200, 100, 100));
    auto over = std::make_shared<View>(Rect(50, 200, 100, 100));
    // Later subviews are on top, so over wins where it overlaps under.
    for (auto& v : {hidden, faint, visibleEnough, inert, clipper, rotated, under, over}) {
        base->addSubview(v);
    }
    struct Row {
        const char* name;
        Point point;
        View* expected;
    } rows[] = {
        {"hidden view is skipped", {10, 10}, base.get()},
        {"alpha below 0.01 is skipped", {60, 10}, base.get()},
        {"alpha at 0.02 is hit", {110, 10}, visibleEnough.get()},
        {"interaction off skips the view and its subviews", {160, 10}, base.get()},
        {"inside the clipping parent", {10, 110}, sticksOut.get()},
        {"outside the clipping parent", {100, 110}, base.get()},
        {"rotated view is hit along its turned extent", {200, 120}, rotated.get()},
        {"rotated view is missed where it was before turning", {245, 160}, base.get()},
        {"the later sibling is on top", {75, 250}, over.get()},
        {"the earlier sibling where it alone is", {20, 250}, under.get()},
        {"outside the window", {400, 10}, nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(window.hitTest(row.point), row.expected) << row.name;
    }
}

TEST(HitTesting, TouchesOnNoViewFallThroughAndPassThroughViewsLetThemBy) {
    VirtualClock clock;
    RunLoop loop(clock);
    Window window({200, 200}, loop);
    auto layer = std::make_shared<PassThroughView>(Rect(0, 0, 200, 200));
    auto button = std::make_shared<Control>(Rect(0, 0, 50, 50));
    layer->addSubview(button);
    window.addSubview(layer);
    EXPECT_TRUE(window.sendTouch(TouchPhase::Began, 1, {10, 10}, 0));
    EXPECT_TRUE(window.sendTouch(TouchPhase::Ended, 1, {10, 10}, 0));
    // At (100,100) only the pass-through layer lies under the point and it takes no touch, so
    // sendTouch reports false.
    EXPECT_FALSE(window.sendTouch(TouchPhase::Began, 2, {100, 100}, 0));
    EXPECT_FALSE(window.sendTouch(TouchPhase::Moved, 2, {10, 10}, 0));  // later phases follow the first
    EXPECT_FALSE(window.sendTouch(TouchPhase::Ended, 2, {10, 10}, 0));
}

// A caption or picture laid over a button lets a tap through to it, unless the screen turns the
// caption's interaction on to take taps itself.
TEST(HitTesting, LabelsAndImagesLetTapsThroughUnlessTheirInteractionIsOn) {
    // Labels and image views take no touches by default, so taps reach the button below unless
    // setUserInteractionEnabled(true) is called.
    VirtualClock clock;
    RunLoop loop(clock);
    Window window({200, 200}, loop);
    auto button = std::make_shared<Control>(Rect(0, 0, 200, 200));
    window.addSubview(button);
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, TouchUpInside);
    auto caption = std::make_shared<Label>(Rect(0, 0, 100, 40));
    caption->setText("Buy");
    auto framed = std::make_shared<Label>();
    framed->setFrame(Rect(0, 50, 100, 40));
    auto picture = std::make_shared<ImageView>();
    picture->setFrame(Rect(0, 100, 100, 40));
    auto link = std::make_shared<Label>(Rect(0, 150, 100, 40));
    link->setUserInteractionEnabled(true);
    // Added after the button, so each of these lies above it.
    for (auto view : std::initializer_list<ViewPtr>{caption, framed, picture, link}) {
        window.addSubview(view);
    }
    TestDriver driver(window);
    const struct {
        const char* name;
        Point point;
        View* hit;
        int taps;
    } rows[] = {
        {"label made with a frame", {50, 20}, button.get(), 1},
        {"label framed later", {50, 70}, button.get(), 2},
        {"image view", {50, 120}, button.get(), 3},
        {"label with interaction on", {50, 170}, link.get(), 3},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(window.hitTest(row.point), row.hit) << row.name;
        driver.tap(row.point);
        // taps accumulates across rows; the interactive label takes its tap, so the count stays at
        // 3.
        EXPECT_EQ(taps, row.taps) << row.name;
    }
}

namespace {

struct Receiver {
    int taps = 0;
    int other = 0;
    void tapped(Control&) { ++taps; }
    void otherAction(Control&) { ++other; }
};

}  // namespace

// addTarget ignores a repeat of an existing target and method pair. Closures are never merged, so
// 1 + 1 + 1 + 2 = 5 actions.
TEST(ControlActions, AnIdenticalTargetActionPairIsHeldOnce) {
    VirtualClock clock;
    RunLoop loop(clock);
    Window window({200, 200}, loop);
    auto control = std::make_shared<Control>(Rect(0, 0, 100, 100));
    window.addSubview(control);
    Receiver a, b;
    control->addTarget(&a, &Receiver::tapped, TouchUpInside);
    control->addTarget(&a, &Receiver::tapped, TouchUpInside);
    control->addTarget(&a, &Receiver::otherAction, TouchUpInside);
    control->addTarget(&b, &Receiver::tapped, TouchUpInside);
    int closures = 0;
    control->addAction([&](Control&) { ++closures; }, TouchUpInside);
    control->addAction([&](Control&) { ++closures; }, TouchUpInside);
    EXPECT_EQ(control->actionCount(TouchUpInside), 5u);

    TestDriver driver(window);
    EXPECT_TRUE(driver.tap(*control));
    EXPECT_EQ(a.taps, 1);
    EXPECT_EQ(a.other, 1);
    EXPECT_EQ(b.taps, 1);
    EXPECT_EQ(closures, 2);

    // Removing one pair leaves a's other method registered.
    control->removeTarget(&a, &Receiver::tapped, TouchUpInside);
    driver.tap(*control);
    EXPECT_EQ(a.taps, 1);
    EXPECT_EQ(a.other, 2);
    // A null method removes every action a holds for the event; b's stays, reaching its third tap.
    control->removeTarget<Receiver>(&a, nullptr, TouchUpInside);
    driver.tap(*control);
    EXPECT_EQ(a.other, 2);
    EXPECT_EQ(b.taps, 3);
}

TEST(ControlActions, TouchUpOutsideTheSlopAndCancelledTouchesDoNotFireTouchUpInside) {
    VirtualClock clock;
    RunLoop loop(clock);
    Window window({400, 400}, loop);
    auto control = std::make_shared<Control>(Rect(0, 0, 50, 50));
    window.addSubview(control);
    std::vector<std::string> events;
    control->addAction([&](Control&) { events.push_back("down"); }, TouchDown);
    control->addAction([&](Control&) { events.push_back("inside"); }, TouchUpInside);
    control->addAction([&](Control&) { events.push_back("outside"); }, TouchUpOutside);
    control->addAction([&](Control&) { events.push_back("cancel"); }, TouchCancel);
    TestDriver driver(window);
    // The drag ends 50 points past the 50-wide control's right edge, inside the 70-point slop, so
    // it fires TouchUpInside.
    driver.drag({10, 10}, {100, 10});  // within 70 points of the edge still counts as inside
    // (300,300) is beyond the slop, so the drag fires TouchUpOutside.
    driver.drag({10, 10}, {300, 300});
    window.sendTouch(TouchPhase::Began, 5, {10, 10}, 0);
    EXPECT_TRUE(control->isHighlighted());
    window.sendTouch(TouchPhase::Cancelled, 5, {10, 10}, 0);
    EXPECT_FALSE(control->isHighlighted());
    // A disabled control fires nothing, so no fourth "down" appears.
    control->setEnabled(false);
    driver.tap(*control);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "inside", "down", "outside", "down", "cancel"}));
}

TEST(TapGesture, RecognisesTapsAndCancelsTheViewsTouch) {
    VirtualClock clock;
    RunLoop loop(clock);
    Window window({200, 200}, loop);
    auto parent = std::make_shared<View>(Rect(0, 0, 200, 200));
    auto control = std::make_shared<Control>(Rect(0, 0, 100, 100));
    parent->addSubview(control);
    window.addSubview(parent);
    int taps = 0;
    parent->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
    int inside = 0, cancelled = 0;
    control->addAction([&](Control&) { ++inside; }, TouchUpInside);
    control->addAction([&](Control&) { ++cancelled; }, TouchCancel);
    TestDriver driver(window);
    // The parent's tap recognizer claims the tap and cancels the control's touch: TouchCancel
    // fires instead of TouchUpInside.
    driver.tap(Point{50, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(cancelled, 1);
    // A 40-point move fails the tap, so the control keeps its touch and fires TouchUpInside.
    driver.drag({50, 50}, {90, 50});  // moved too far: not a tap
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(inside, 1);
}

TEST(ViewTree, TheDriverFindsTheFrontMostVisibleViewByItsIdentifier) {
    VirtualClock clock;
    RunLoop loop(clock);
    Window window({200, 200}, loop);
    auto back = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto front = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto hiddenParent = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto hiddenChild = std::make_shared<View>(Rect(0, 0, 10, 10));
    for (View* view : {back.get(), front.get()}) {
        view->setAccessibilityIdentifier("pick");
    }
    hiddenChild->setAccessibilityIdentifier("inside");
    hiddenParent->addSubview(hiddenChild);
    hiddenParent->setHidden(true);
    window.addSubview(back);
    window.addSubview(front);
    window.addSubview(hiddenParent);
    TestDriver driver(window);
    // Both views carry "pick"; the later-added front view is found first.
    EXPECT_EQ(driver.findIdentified("pick"), front.get());
    // A hidden parent hides its children from the search.
    EXPECT_EQ(driver.findIdentified("inside"), nullptr);
    front->removeFromSuperview();
    // With front gone, the search falls back to back.
    EXPECT_EQ(driver.findIdentified("pick"), back.get());
    EXPECT_EQ(driver.findIdentified(""), nullptr) << "views without an identifier are not found by the empty one";
}
