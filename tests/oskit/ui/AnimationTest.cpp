/*
 * Exercises view animation on a virtual clock. The fixture puts a black 100 x 100 box in a window.
 * The tests start block, keyed and spring animations, advance the run loop, and compare the model
 * value, which changes at once, with the presentation value, which follows the clock. Completion
 * handlers receive true when an animation reaches its end and false when it is replaced or
 * removed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "oskit/ui/ActivityIndicatorView.h"
#include "oskit/ui/TestDriver.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

class Animating : public ::testing::Test {
protected:
    void SetUp() override {
        box = std::make_shared<View>(Rect(0, 0, 100, 100));
        box->setBackgroundColor(Color::black());
        window->addSubview(box);
    }
    // The angle of a pure rotation.
    static double angleOf(const AffineTransform& t) { return std::atan2(t.b, t.a); }

    // Members are built in declaration order and each needs the one before: the loop reads this
    // clock, the window runs on the loop and the driver wraps the window, so reordering them would
    // hand a constructor an unbuilt object.
    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
    std::shared_ptr<View> box;
};

}  // namespace

TEST_F(Animating, ABlockChangesTheValueAtOnceAndTheScreenAfterTheDelay) {
    std::vector<bool> done;
    AnimationOptions options;
    options.curve = TimingFunction::linear();
    // Duration 2 s after a 0.3 s delay: 0.2 s in it is still waiting, at 1.3 s it is 1 s into a
    // linear fade so alpha is 0.5, and at 2.3 s it has ended.
    View::animate(
        2.0, 0.3, options, [&] { box->setAlpha(0); }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(box->alpha(), 0) << "the view's own value changes at once";
    EXPECT_EQ(box->presentationAlpha(), 1);
    EXPECT_TRUE(window->hasRunningAnimations());
    loop.advance(0.2);
    EXPECT_EQ(box->presentationAlpha(), 1) << "still in the delay";
    loop.advance(0.1 + 1.0);
    EXPECT_NEAR(box->presentationAlpha(), 0.5, 1e-9);
    EXPECT_TRUE(done.empty());
    loop.advance(1.0);
    EXPECT_EQ(done, (std::vector<bool>{true}));
    EXPECT_FALSE(box->hasAnimations());
    EXPECT_FALSE(window->hasRunningAnimations());
    EXPECT_EQ(box->presentationAlpha(), 0);
}

TEST_F(Animating, FramesMoveFromWhatIsShownAndANewBlockReplacesTheOld) {
    std::vector<bool> first, second;
    AnimationOptions linear;
    linear.curve = TimingFunction::linear();
    // Linear from (0, 0, 100, 100) to (100, 200, 50, 50): halfway, each field is the mean of its
    // two ends, giving (50, 100, 75, 75).
    View::animate(
        1.0, 0, linear, [&] { box->setFrame(Rect(100, 200, 50, 50)); }, [&](bool f) { first.push_back(f); });
    loop.advance(0.5);
    EXPECT_EQ(box->presentationFrame(), Rect(50, 100, 75, 75));
    View::animate(
        1.0, 0, linear, [&] { box->setFrame(Rect(0, 0, 100, 100)); }, [&](bool f) { second.push_back(f); });
    EXPECT_EQ(first, (std::vector<bool>{false})) << "replaced before its end";
    EXPECT_EQ(box->presentationFrame(), Rect(50, 100, 75, 75)) << "starts from what was on screen";
    loop.advance(1.0);
    EXPECT_EQ(second, (std::vector<bool>{true}));
    EXPECT_EQ(box->presentationFrame(), Rect(0, 0, 100, 100));
}

TEST_F(Animating, AKeyedRotationEasesOutHoldsItsEndAndIsRemovedByKey) {
    Animation turn;
    turn.property = AnimatedProperty::Rotation;
    turn.from = AnimationValue::of(0.0);
    turn.to = AnimationValue::of(M_PI);
    turn.duration = 2.0;
    turn.timing = TimingFunction::easeOut();
    // Keeps the end angle on screen after completion while the model transform stays identity,
    // until the key is removed.
    turn.removedOnCompletion = false;
    std::vector<bool> done;
    turn.completion = [&](bool f) { done.push_back(f); };
    box->addAnimation("turn", turn);
    loop.advance(1.0);
    const double halfway = angleOf(box->presentationTransform());
    EXPECT_GT(halfway, M_PI / 2 + 0.3) << "ease-out is ahead of linear at half time";
    EXPECT_NEAR(halfway, TimingFunction::easeOut().progress(0.5, 2.0) * M_PI, 1e-6);
    loop.advance(1.5);
    EXPECT_EQ(done, (std::vector<bool>{true}));
    EXPECT_NEAR(std::abs(angleOf(box->presentationTransform())), M_PI, 1e-9) << "held at its end";
    EXPECT_TRUE(box->transform().isIdentity());
    EXPECT_FALSE(window->hasRunningAnimations()) << "a held end value does not move";
    box->removeAnimation("turn");
    EXPECT_TRUE(box->presentationTransform().isIdentity());
    EXPECT_EQ(done.size(), 1u) << "no second completion";

    turn.completion = [&](bool f) { done.push_back(f); };
    // Repeating forever, it is still under its key after 60 s, so the removal is what completes
    // it, and it reports false.
    turn.repeatCount = Animation::kForever;
    box->addAnimation("turn", turn);
    loop.advance(60);
    EXPECT_EQ(box->animationKeys(), (std::vector<std::string>{"turn"}));
    box->removeAnimation("turn");
    EXPECT_EQ(done, (std::vector<bool>{true, false}));
}

TEST_F(Animating, ASpringOvershootsAndSettlesOnTheTarget) {
    // The box's centre starts at (50, 50); sampled every 1/60 s for one second, its x must pass
    // 155, and by 1.1 s it rests exactly on the target.
    View::animateWithSpring(1.0, 0, 0.3, 0, AnimationOptions{}, [&] { box->setCenter({150, 50}); });
    double furthest = 0;
    for (int i = 0; i < 60; ++i) {
        loop.advance(1.0 / 60);
        furthest = std::max(furthest, box->presentationCenter().x);
    }
    EXPECT_GT(furthest, 155) << "overshoots the target";
    loop.advance(0.1);
    EXPECT_EQ(box->presentationCenter(), (Point{150, 50}));
}

TEST_F(Animating, RepeatsAutoreverseAndMovingViewsTakeTouchesOnlyWhenAllowed) {
    AnimationOptions options;
    options.curve = TimingFunction::linear();
    options.repeat = true;
    options.autoreverse = true;
    View::animate(1.0, 0, options, [&] { box->setAlpha(0); });
    loop.advance(0.25);
    // Alpha runs from 1 to 0 over 1 s and then back: at 0.25 s it is 0.75, and at 1.25 s it is
    // 0.25 into the return leg, so 0.25.
    EXPECT_NEAR(box->presentationAlpha(), 0.75, 1e-9);
    loop.advance(1.0);
    EXPECT_NEAR(box->presentationAlpha(), 0.25, 1e-9) << "on the way back";
    EXPECT_EQ(window->hitTest({50, 50}), window.get()) << "an animating view takes no touch";
    box->removeAllAnimations();
    options.allowUserInteraction = true;
    // With allowUserInteraction set, hit testing reaches the box even while this animation runs.
    View::animate(1.0, 0, options, [&] { box->setAlpha(0.5); });
    EXPECT_EQ(window->hitTest({50, 50}), box.get());
}

TEST_F(Animating, ABlockThatChangesNothingCompletesOnTheNextTurnAndNoAnimationBypassesIt) {
    bool done = false;
    View::animate(
        1.0, [] {}, [&](bool finished) { done = finished; });
    EXPECT_FALSE(done);
    // The completion waits for a later loop turn even with nothing to animate.
    loop.runUntilIdle();
    EXPECT_TRUE(done);
    // The change inside performWithoutAnimation goes straight to the screen, even inside an
    // animation block.
    View::animate(1.0, [&] { View::performWithoutAnimation([&] { box->setAlpha(0.2); }); });
    EXPECT_FALSE(box->hasAnimations());
    EXPECT_EQ(box->presentationAlpha(), 0.2);
}

TEST_F(Animating, TheActivityIndicatorSpinsWhileAnimating) {
    auto spinner = std::make_shared<ActivityIndicatorView>(Rect(10, 10, 20, 20));
    window->addSubview(spinner);
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    loop.advance(0.25);
    EXPECT_NEAR(angleOf(spinner->presentationTransform()), M_PI / 2, 1e-6);
    EXPECT_TRUE(window->hasRunningAnimations());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->hasAnimations());
}

TEST(AnimationLifetime, AViewOutlivesTheLoopThatTimesItsAnimation) {
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<bool> done;
    {
        // The clock, loop and window are declared inside this block, so they are destroyed in
        // reverse order at its end while view is still held outside.
        VirtualClock clock;
        RunLoop loop{clock};
        auto window = std::make_shared<Window>(Size{100, 100}, loop);
        window->addSubview(view);
        View::animate(1.0, [&] { view->setAlpha(0); }, [&](bool finished) { done.push_back(finished); });
        auto queued = std::make_shared<View>(Rect(0, 0, 10, 10));
        View::animate(1.0, [&] { queued->setAlpha(0); });
        loop.advance(0.5);
        // Held only by a block still queued, this view goes while the loop is being destroyed.
        loop.post([queued] {});
        queued.reset();
        EXPECT_GT(view->presentationAlpha(), 0);
        view->removeFromSuperview();
    }
    // The loop and its clock are gone: nothing moves the view, and removing the animation
    // cancels nothing on the dead loop.
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_TRUE(done.empty());
    // Only this removal calls the completion, and it reports the animation as unfinished.
    view->removeAllAnimations();
    EXPECT_EQ(done, (std::vector<bool>{false}));
    View::animate(1.0, [&] { view->setAlpha(1); });  // a new one is timed by a live loop
    view.reset();
}
