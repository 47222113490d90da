/*
 * Tests view controller loading, appearance callbacks, modal presentation and dismissal chains,
 * presentation styles, and alerts. JournalController appends each lifecycle callback as
 * "name:callback" to a vector owned by the fixture. takeJournal hands that vector over and empties
 * it, so each step checks only the callbacks it caused. Transitions and their completions finish
 * on the run loop. Tests therefore call driver.settle or driver.advance on the virtual clock
 * before checking completions, the presented chain or the window's subviews.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/ui/AlertController.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/PassThroughView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ToolkitAlertPresenter.h"
#include "oskit/ui/ViewController.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// Records its callbacks into a shared journal as "name:callback".
class JournalController : public ViewController {
public:
    // Keeps a reference to the fixture's journal, not a copy, so all controllers write into one
    // ordered list.
    JournalController(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal) {}

protected:
    void viewDidLoad() override { log("load"); }
    void viewWillAppear(bool) override { log("willAppear"); }
    void viewDidAppear(bool) override { log("didAppear"); }
    void viewWillDisappear(bool) override { log("willDisappear"); }
    void viewDidDisappear(bool) override { log("didDisappear"); }

private:
    void log(const char* what) { m_journal.push_back(m_name + ":" + what); }
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class Presentation : public ::testing::Test {
protected:
    std::shared_ptr<JournalController> make(const char* name) {
        return std::make_shared<JournalController>(name, journal);
    }
    // std::exchange returns the recorded entries and leaves the journal empty for the next step.
    std::vector<std::string> takeJournal() { return std::exchange(journal, {}); }

    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(Presentation, ViewLoadsLazilyOnceAndTheRootAppears) {
    auto root = make("root");
    EXPECT_FALSE(root->isViewLoaded());
    window->setRootViewController(root);
    EXPECT_TRUE(root->isViewLoaded());
    // A root controller's view is sized to the whole 320×480 window.
    EXPECT_EQ(root->view().frame(), Rect(0, 0, 320, 480));
    // A second access must not load the view again; the journal shows a single "root:load".
    root->view();
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root:load", "root:willAppear", "root:didAppear"}));
}

TEST_F(Presentation, PresentAndDismissKeepTheChainAndCallBackInOrder) {
    auto root = make("root");
    window->setRootViewController(root);
    takeJournal();
    auto a = make("a");
    auto b = make("b");
    bool presented = false;
    ASSERT_TRUE(root->present(a, true, [&] { presented = true; }));
    EXPECT_EQ(root->presentedViewController(), a.get());
    EXPECT_EQ(a->presentingViewController(), root.get());
    // The completion waits for the transition to finish on the run loop, even though the chain
    // links are already set.
    EXPECT_FALSE(presented);  // after the transition, on the run loop
    driver.settle();
    EXPECT_TRUE(presented);
    // Full screen: the root's view leaves the window while covered.
    EXPECT_EQ(root->view().window(), nullptr);
    // The presented controller loads and starts appearing before the covered root begins to
    // disappear. Its didAppear comes last.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"a:load", "a:willAppear", "root:willDisappear",
                                                       "root:didDisappear", "a:didAppear"}));

    b->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    ASSERT_TRUE(a->present(b, false));
    driver.settle();
    EXPECT_EQ(driver.presentedChain(), (std::vector<ViewController*>{root.get(), a.get(), b.get()}));
    // With OverFullScreen, a's view stays in the window under b.
    EXPECT_EQ(a->view().window(), window.get());  // over full screen keeps what is below
    takeJournal();

    // Dismissing from the root takes the whole chain away, top first.
    bool dismissed = false;
    // The links are cleared at once; the callbacks and the completion come only after settle.
    root->dismiss(true, [&] { dismissed = true; });
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    driver.settle();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(driver.presentedChain(), (std::vector<ViewController*>{root.get()}));
    EXPECT_EQ(root->view().window(), window.get());
    // Every willDisappear comes top first, then root:willAppear, then the didDisappear calls, with
    // root:didAppear last.
    EXPECT_EQ(takeJournal(),
              (std::vector<std::string>{"b:willDisappear", "a:willDisappear", "root:willAppear",
                                        "b:didDisappear", "a:didDisappear", "root:didAppear"}));
    // On screen a picture of the top view slides down over the root, taking no touches, then goes.
    ASSERT_EQ(window->subviews().size(), 2u);
    View& leaving = *window->subviews().back();
    EXPECT_FALSE(leaving.isUserInteractionEnabled());
    // Halfway through the slide, the snapshot's top lies strictly between 100 and the bottom edge
    // at 480.
    driver.advance(ViewController::kPresentationDuration / 2);
    EXPECT_GT(leaving.presentationFrame().minY(), 100);
    EXPECT_LT(leaving.presentationFrame().minY(), 480);
    // Well past the full duration, only the root's view remains.
    driver.advance(ViewController::kPresentationDuration);
    EXPECT_EQ(window->subviews().size(), 1u);
    // A picture taken off the window while it moves is freed: its animation does not keep it.
    auto d = make("d");
    ASSERT_TRUE(root->present(d, false));
    driver.settle();
    root->dismiss(true);
    driver.settle();
    ASSERT_EQ(window->subviews().size(), 2u);
    // A weak_ptr observes the snapshot without keeping it alive. After removal it must expire, so
    // the running animation holds no strong reference.
    std::weak_ptr<View> picture = window->subviews().back();
    window->subviews().back()->removeFromSuperview();
    EXPECT_TRUE(picture.expired());
    // Without animation nothing lingers.
    auto c = make("c");
    ASSERT_TRUE(root->present(c, false));
    driver.settle();
    root->dismiss(false);
    driver.settle();
    EXPECT_EQ(window->subviews().size(), 1u);
}

// Checked for both the plain and the animated path. Afterwards the root's view must be at index 0
// and the floating view at index 1.
TEST_F(Presentation, AViewTheWindowHoldsAboveTheRootStaysAboveAfterAFullScreenPresentation) {
    auto root = make("root");
    window->setRootViewController(root);
    auto floating = std::make_shared<View>(Rect(280, 30, 40, 40));
    window->addSubview(floating);
    for (bool animated : {false, true}) {
        ASSERT_TRUE(root->present(make("centre"), animated));
        driver.settle();
        root->dismiss(animated);
        // The test advances the clock by 1 and then expects exactly two subviews, the root's view
        // and the floating one.
        driver.advance(1);
        ASSERT_EQ(window->subviews().size(), 2u);
        EXPECT_EQ(window->subviews()[0].get(), &root->view());
        EXPECT_EQ(window->subviews()[1], floating);
    }
}

TEST_F(Presentation, PresentingTwiceOrOffScreenIsRefusedWithoutCompletion) {
    auto root = make("root");
    window->setRootViewController(root);
    auto a = make("a");
    ASSERT_TRUE(root->present(a, false));
    int completions = 0;
    EXPECT_FALSE(root->present(make("b"), false, [&] { ++completions; }));  // already presenting
    // The window's root is already on screen, so it cannot be presented.
    EXPECT_FALSE(a->present(root, false, [&] { ++completions; }));          // the root is shown
    auto stray = make("stray");
    EXPECT_FALSE(stray->present(make("c"), false, [&] { ++completions; }));  // not in a window
    auto c = make("c");
    ASSERT_TRUE(a->present(c, false));
    // c is already presented by a, so root cannot present it too.
    EXPECT_FALSE(root->present(c, false));  // already presented
    driver.settle();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(driver.presentedChain().size(), 3u);

    // Dismissing a controller that presents one takes away what it presents; once it presents
    // nothing, dismissing it takes itself away.
    a->dismiss(false);
    driver.settle();
    EXPECT_EQ(driver.presentedChain().size(), 2u);
    a->dismiss(false);
    driver.settle();
    EXPECT_EQ(driver.presentedChain().size(), 1u);
}

// The sheet takes the frame of the presenting controller's view, (20,40,200,100) in window
// coordinates. Its presenter's view stays in the window.
TEST_F(Presentation, OverCurrentContextCoversOnlyThePresentingView) {
    auto root = std::make_shared<PassThroughViewController>();
    window->setRootViewController(root);
    auto context = make("context");
    context->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    ASSERT_TRUE(root->present(context, false));
    context->view().setFrame(Rect(20, 40, 200, 100));
    auto sheet = make("sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    ASSERT_TRUE(context->present(sheet, false));
    driver.settle();
    EXPECT_EQ(driver.frameOf(sheet->view()), Rect(20, 40, 200, 100));
    EXPECT_EQ(context->view().window(), window.get());
}

TEST_F(Presentation, AlertButtonsDismissThenRunTheirHandler) {
    window->setRootViewController(std::make_shared<PassThroughViewController>());
    auto alert = std::make_shared<AlertController>("网络错误", "Network unavailable. Try again?");
    std::vector<std::string> pressed;
    alert->addAction({"取消", AlertActionStyle::Cancel, [&](const AlertAction& a) {
                          pressed.push_back(a.title);
                          // The check runs inside the handler: the alert is already off the chain
                          // when the handler is called.
                          EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
                      }});
    alert->addAction(
        {"Retry", AlertActionStyle::Default, [&](const AlertAction& a) { pressed.push_back(a.title); }});
    ASSERT_TRUE(window->rootViewController()->present(alert, true));
    driver.settle();
    EXPECT_EQ(driver.texts(),
              (std::vector<std::string>{"网络错误", "Network unavailable. Try again?", "取消", "Retry"}));
    // The box holding the buttons is centred on the window's centre, (160,240), to within half a
    // point.
    const Rect box = driver.frameOf(*alert->buttonForAction(0)->superview());
    EXPECT_NEAR(box.midX(), 160, 0.5);
    EXPECT_NEAR(box.midY(), 240, 0.5);
    // The dimmed screen takes stray taps; they do nothing.
    EXPECT_TRUE(driver.tap(Point{5, 5}));
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(driver.tapText("Retry"));
    EXPECT_EQ(pressed, (std::vector<std::string>{"Retry"}));
    EXPECT_EQ(driver.presentedChain().size(), 1u);
    // After Retry the alert is gone: the chain is back to the root and no "Retry" text remains.
    EXPECT_EQ(driver.findText("Retry"), nullptr);
}

// ToolkitAlertPresenter shows one alert at a time and answers each with the index of the pressed
// button.
TEST_F(Presentation, ApplicationAlertsQueueAsToolkitAlertsAndAnswerWithTheButtonIndex) {
    window->setRootViewController(std::make_shared<PassThroughViewController>());
    ToolkitAlertPresenter presenter(*window);
    std::vector<int> answers;
    presenter.present({"First", "one", {"No", "Yes"}, [&](int i) { answers.push_back(i); }});
    // An empty button list still yields an "OK" button, which answers index 0; the handler turns
    // that into 10.
    presenter.present({"Second", "two", {}, [&](int i) { answers.push_back(10 + i); }});
    driver.settle();
    // The chain holds the root and the first alert only; the second waits in the queue.
    EXPECT_EQ(driver.presentedChain().size(), 2u) << "one alert at a time";
    EXPECT_TRUE(driver.tapText("Yes"));
    // "Yes" is the second title, so the first alert answers 1.
    EXPECT_EQ(answers, (std::vector<int>{1}));
    EXPECT_NE(driver.findText("two"), nullptr);
    EXPECT_TRUE(driver.tapText("OK"));
    EXPECT_EQ(answers, (std::vector<int>{1, 10}));
    presenter.present({"Third", "three", {"A"}, [&](int i) { answers.push_back(20 + i); }});
    driver.settle();
    // dismissAll takes the showing alert away without calling its handler, so answers keeps its
    // two entries.
    presenter.dismissAll();
    driver.settle();
    EXPECT_EQ(driver.presentedChain().size(), 1u);
    EXPECT_EQ(answers.size(), 2u) << "dismissed alerts do not answer";
}
