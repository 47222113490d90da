/*
 * Tests the constraint solver on its own, then the constraint layout of views built through
 * makeConstraints, remakeConstraints and updateConstraints. The view tests add constraints, call
 * layout(), which settles the test driver, and compare frames in the parent's coordinates. They
 * cover edges winning over sizes, unplaced axes at the parent's origin, label sizes from text,
 * constraints that cross subtrees and scroll offsets, priorities, changed constants, and
 * contradictory required constraints.
 */
#include <gtest/gtest.h>

#include "oskit/ui/ConstraintSolver.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/LayoutEngine.h"
#include "oskit/ui/TestDriver.h"

using namespace oskit;
using namespace oskit::ui;

namespace oskit::ui {
// Google Test finds a PrintTo overload through argument-dependent lookup; this one prints failed
// frame comparisons as (x, y, width, height).
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
}  // namespace oskit::ui

TEST(ConstraintSolver, MeetsRequiredExactlyAndTheStrongerWishFirst) {
    ConstraintSolver s;
    const auto x = s.addVariable(), y = s.addVariable();
    using R = ConstraintSolver::Relation;
    // An expression is a list of (variable, coefficient) pairs plus a constant, related to zero:
    // {{x, 1}, {y, 1}} with -100 and Equal reads x + y - 100 = 0.
    ASSERT_TRUE(
        s.addConstraint({{{x, 1}, {y, 1}}, -100}, R::Equal, ConstraintSolver::kRequired));  // x + y = 100
    ASSERT_TRUE(s.addConstraint({{{x, 1}}, -30}, R::Equal, 10));                            // x = 30, weak
    ASSERT_TRUE(s.addConstraint({{{x, 1}}, -70}, R::Equal, 1000));                          // x = 70, strong
    EXPECT_DOUBLE_EQ(s.value(x), 70);
    EXPECT_DOUBLE_EQ(s.value(y), 30);
    // A contradiction of the required ones is refused and changes nothing.
    EXPECT_FALSE(s.addConstraint({{{x, 1}, {y, 1}}, -50}, R::Equal, ConstraintSolver::kRequired));
    EXPECT_DOUBLE_EQ(s.value(x), 70);
    // A duplicate is harmless; inequalities bound the wishes.
    EXPECT_TRUE(s.addConstraint({{{x, 1}, {y, 1}}, -100}, R::Equal, ConstraintSolver::kRequired));
    // A required x <= 40 overrides both wishes, so x stops at 40 and the required sum gives y =
    // 60; the returned handle allows removal, after which the strong wish restores x = 70.
    const auto cap = s.addConstraint({{{x, 1}}, -40}, R::LessOrEqual, ConstraintSolver::kRequired);
    ASSERT_TRUE(cap);
    EXPECT_DOUBLE_EQ(s.value(x), 40);
    EXPECT_DOUBLE_EQ(s.value(y), 60);
    s.removeConstraint(*cap);
    EXPECT_DOUBLE_EQ(s.value(x), 70);
}

namespace {

class Layout : public ::testing::Test {
protected:
    std::shared_ptr<View> add(View& parent) {
        auto v = std::make_shared<View>();
        parent.addSubview(v);
        return v;
    }
    void layout() { driver.settle(); }

    // The loop reads the clock, the window runs on the loop and the driver wraps the window, so
    // these members must stay in this order.
    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{812, 375}, loop);
    TestDriver driver{*window};
    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 812, 375));
    void SetUp() override { window->addSubview(root); }
};

}  // namespace

// The landscape shop's frame: a panel bound by a size and by both side edges, buttons with no
// horizontal constraint, tab containers bound on all four sides and by a size.
TEST_F(Layout, EdgesWinOverSizesAndUnplacedAxesSitAtTheParentsCorner) {
    for (const double W : {812.0, 667.0}) {
        const double H = 375;
        window->setSize({W, H});
        root->setFrame(Rect(0, 0, W, H));
        // Iterates over a copy because each removal changes the subview list; this clears the
        // previous width's views.
        for (const auto& s : std::vector<ViewPtr>(root->subviews())) {
            s->removeFromSuperview();
        }
        const bool wide = W > 667;
        auto panel = add(*root), background = add(*root), tab = add(*root), close = add(*root),
             container = add(*root);
        // At W = 812 the edges place the panel from 100 to 732, so it is 632 wide despite its
        // 649.6 width; the background then spans 180 to 712, with its height taken from its size
        // because nothing binds its bottom.
        panel->makeConstraints([&](ConstraintMaker& make) {
            make.width().equalTo(W - W / 5);
            make.height().equalTo(H);
            make.left().equalTo(root->leftAnchor()).offset(wide ? 100 : 20);
            make.right().equalTo(root->rightAnchor()).offset(wide ? -80 : -50);
        });
        background->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{W - W / 5, H});
            make.left().equalTo(panel->leftAnchor()).offset(80);
            make.right().equalTo(panel->rightAnchor()).offset(wide ? -20 : 0);
            make.top().equalTo(panel->topAnchor()).offset(20);
        });
        tab->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{120, 60});
            make.top().equalTo(panel->topAnchor()).offset(80);
        });
        close->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{45, 45});
            make.right().equalTo(panel->rightAnchor()).offset(-10);
            make.top().equalTo(panel->topAnchor()).offset(30);
        });
        // At W = 812 the container runs from 220 (the background's 180 + 40) to 692, and from y 80
        // (20 + 60) to 370, so its four edges override its W x H size.
        container->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{W, H});
            make.left().equalTo(background->leftAnchor()).offset(40);
            make.right().equalTo(panel->rightAnchor()).offset(-40);
            make.top().equalTo(background->topAnchor()).offset(60);
            make.bottom().equalTo(panel->bottomAnchor()).offset(-5);
        });
        layout();
        const double left = wide ? 100 : 20, right = W - (wide ? 80 : 50);
        EXPECT_EQ(panel->frame(), Rect(left, 0, right - left, H)) << W;
        EXPECT_EQ(background->frame(), Rect(left + 80, 20, right - (wide ? 20 : 0) - left - 80, H)) << W;
        EXPECT_EQ(tab->frame(), Rect(0, 80, 120, 60)) << W;
        EXPECT_EQ(close->frame(), Rect(right - 10 - 45, 30, 45, 45)) << W;
        EXPECT_EQ(container->frame(), Rect(left + 120, 80, right - 40 - left - 120, H - 5 - 80)) << W;
    }
}

TEST_F(Layout, UnconstrainedSizesAreZeroAndTextGivesALabelItsSize) {
    auto plain = add(*root);
    plain->makeConstraints([&](ConstraintMaker& make) { make.left().top().equalTo(10); });
    auto label = std::make_shared<Label>();
    label->setText("立即领取 Claim");
    root->addSubview(label);
    // Centred in the 812 x 375 root, the label's centre is (406, 187.5) whatever its text
    // measures.
    label->makeConstraints([&](ConstraintMaker& make) { make.center().equalTo(*root); });
    auto intro = std::make_shared<Label>();
    intro->setNumberOfLines(0);
    intro->setText("A long introduction that has to wrap over several lines in a narrow column.");
    root->addSubview(intro);
    // Left at 20 and right at root's left + 140 fix the width at 120; with unlimited lines, the
    // height is what the text needs at that width.
    intro->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(20);
        make.right().equalTo(root->leftAnchor()).offset(140);
        make.top().equalTo(label->bottomAnchor()).offset(5);
    });
    layout();
    EXPECT_EQ(plain->frame(), Rect(10, 10, 0, 0));
    const Size fits = label->sizeThatFits({0, 0});
    EXPECT_EQ(label->frame().size, fits);
    EXPECT_EQ(label->center(), (Point{406, 187.5}));
    EXPECT_EQ(intro->frame().size.width, 120);
    EXPECT_EQ(intro->frame().size.height, intro->sizeThatFits({120, 0}).height);
    EXPECT_GT(intro->frame().size.height, 3 * fits.height) << "wrapped at its width";
}

TEST_F(Layout, ConstraintsReachAcrossSubtreesThroughFramesAndScrollOffsets) {
    // A row inside a scrolled container, bound to a title bar outside it (a cell bound to its table's
    // header).
    auto bar = std::make_shared<View>(Rect(30, 10, 400, 40));
    root->addSubview(bar);
    auto list = std::make_shared<View>(Rect(50, 60, 500, 300));
    list->setBounds(Rect(0, 100, 500, 300));  // scrolled down by 100
    root->addSubview(list);
    auto row = std::make_shared<View>(Rect(0, 110, 500, 140));
    list->addSubview(row);
    auto back = add(*row);
    back->makeConstraints([&](ConstraintMaker& make) {
        make.right().equalTo(bar->rightAnchor()).offset(-15);
        make.left().equalTo(bar->leftAnchor()).offset(10);
        make.top().equalTo(bar->bottomAnchor());
        make.height().equalTo(130);
    });
    // The width is 415 - 40 = 375: the bar's right edge, 430, less 15, minus its left edge, 30,
    // plus 10.
    layout();
    // In the row: x from the bar's left (30 + 10) less the list's x (50); y from the bar's bottom
    // (50) less the list (60), plus its scroll (100), less the row's y (110).
    EXPECT_EQ(back->frame(), Rect(-10, -20, 375, 130));
}

TEST_F(Layout, PrioritiesInequalitiesAndChangedConstantsTakeEffectAtTheNextLayout) {
    auto box = add(*root);
    LayoutConstraintPtr cap;
    box->makeConstraints([&](ConstraintMaker& make) {
        make.left().top().equalTo(0);
        // The required cap of 100 beats the width-200 wish at priority 500; raising the cap's
        // constant to 150 later lets the width reach exactly 150.
        cap = make.width().lessThanOrEqualTo(100).constraints().front();
        make.width().equalTo(200).priority(500);
        make.height().equalTo(50);
        make.height().equalTo(50);  // a duplicate is harmless
    });
    layout();
    EXPECT_EQ(box->frame(), Rect(0, 0, 100, 50));
    cap->setConstant(150);
    layout();
    EXPECT_EQ(box->frame().size.width, 150);
    // The insets are top 5, left 6, bottom 7, right 8, so the frame is (6, 5, 812 - 6 - 8, 375 - 5
    // - 7).
    box->remakeConstraints([&](ConstraintMaker& make) { make.edges().equalTo(*root).insets({5, 6, 7, 8}); });
    layout();
    EXPECT_EQ(box->frame(), Rect(6, 5, 812 - 14, 375 - 12));
    // Changes only the left edge's constant in place and keeps all four edge constraints, so x
    // becomes 100 and the width 812 - 100 - 8.
    box->updateConstraints([&](ConstraintMaker& make) { make.left().equalTo(*root).offset(100); });
    layout();
    EXPECT_EQ(box->frame(), Rect(100, 5, 812 - 108, 375 - 12));
    EXPECT_EQ(box->layoutConstraints().size(), 4u) << "updated in place";
    EXPECT_FALSE(cap->isActive()) << "remade away";
}

TEST_F(Layout, ContradictingRequiredConstraintsGiveWayInsteadOfFailing) {
    auto box = add(*root);
    box->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(10);
        // Two required lefts that cannot both hold; layout must still place the box on one of them
        // and keep its 50 x 50 size.
        make.left().equalTo(20);
        make.top().equalTo(0);
        make.size().equalTo(Size{50, 50});
    });
    layout();
    EXPECT_EQ(box->frame().size, (Size{50, 50}));
    EXPECT_TRUE(box->frame().origin.x == 10 || box->frame().origin.x == 20);
}
