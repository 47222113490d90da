#include <gtest/gtest.h>

#include "oskit/ui/StackView.h"

using namespace oskit::ui;

namespace {

// A view that wants a fixed size, as a label or an image would.
class SizedView : public View {
public:
    explicit SizedView(Size size) : m_size(size) {}
    Size intrinsicContentSize() const override { return m_size; }

private:
    Size m_size;
};

}  // namespace

TEST(StackView, ArrangedSubviewsFillEquallyAndPlainSubviewsKeepTheirFrames) {
    auto stack = std::make_shared<StackView>(Rect(0, 0, 165, 70));
    stack->setDistribution(StackView::Distribution::FillEqually);
    stack->setSpacing(5);
    auto a = std::make_shared<View>(Rect(1, 2, 3, 4));
    auto b = std::make_shared<SizedView>(Size{100, 10});  // fill-equally ignores what it wants
    auto c = std::make_shared<View>();
    auto plain = std::make_shared<View>(Rect(7, 8, 20, 30));
    stack->addArrangedSubview(a);
    stack->addArrangedSubview(b);
    stack->addSubview(plain);
    stack->addArrangedSubview(c);
    stack->layoutIfNeeded();
    EXPECT_EQ(a->frame(), Rect(0, 0, 51.666666666666664, 70));
    EXPECT_NEAR(b->frame().origin.x, 56.666666666666664, 1e-9);
    EXPECT_NEAR(c->frame().origin.x, 113.33333333333333, 1e-9);
    EXPECT_NEAR(c->frame().maxX(), 165, 1e-9);
    EXPECT_EQ(plain->frame(), Rect(7, 8, 20, 30));
    EXPECT_EQ(stack->subviews().size(), 4u);

    // A hidden view takes no room; a removed arranged view stays a subview with its last frame and
    // one taken out of the stack is forgotten; a resize lays the rest out again.
    b->setHidden(true);
    stack->removeArrangedSubview(*c);
    stack->setBounds(Rect(0, 0, 100, 40));
    stack->layoutIfNeeded();
    EXPECT_EQ(a->frame(), Rect(0, 0, 100, 40));
    EXPECT_NEAR(c->frame().origin.x, 113.33333333333333, 1e-9);
    EXPECT_EQ(c->superview(), stack.get());
    b->setHidden(false);
    b->removeFromSuperview();
    ASSERT_EQ(stack->arrangedSubviews().size(), 1u);
    EXPECT_EQ(stack->arrangedSubviews()[0], a);
}

TEST(StackView, VerticalFillKeepsIntrinsicLengthsAndAlignsAcross) {
    struct Row {
        const char* name;
        StackView::Alignment alignment;
        Rect fixed;     // the view with an intrinsic size
        Rect flexible;  // the view without one (its own width 40)
    } rows[] = {
        {"fill", StackView::Alignment::Fill, Rect(0, 0, 100, 30), Rect(0, 40, 100, 60)},
        {"leading", StackView::Alignment::Leading, Rect(0, 0, 50, 30), Rect(0, 40, 40, 60)},
        {"center", StackView::Alignment::Center, Rect(25, 0, 50, 30), Rect(30, 40, 40, 60)},
        {"trailing", StackView::Alignment::Trailing, Rect(50, 0, 50, 30), Rect(60, 40, 40, 60)},
    };
    for (const Row& row : rows) {
        auto stack = std::make_shared<StackView>(Rect(10, 10, 100, 100));
        stack->setAxis(StackView::Axis::Vertical);
        stack->setSpacing(10);
        stack->setAlignment(row.alignment);
        auto fixed = std::make_shared<SizedView>(Size{50, 30});
        auto flexible = std::make_shared<View>(Rect(0, 0, 40, 5));
        stack->addArrangedSubview(fixed);
        stack->addArrangedSubview(flexible);
        stack->layoutIfNeeded();
        EXPECT_EQ(fixed->frame(), row.fixed) << row.name;
        EXPECT_EQ(flexible->frame(), row.flexible) << row.name;
    }
}
