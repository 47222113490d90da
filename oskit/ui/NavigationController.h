#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/NavigationBar.h"
#include "oskit/ui/ViewController.h"

namespace oskit::ui {

// A stack of controllers with a bar on top (UINavigationController): the top controller's view
// fills the space under the bar; push slides the new one in from the right, pop back (0.35 s on
// the run loop's clock; appearance callbacks end with the slide, or on the next turn when not
// animated). A rightward drag across the view pops while more than one controller is on the stack
// and no transition runs (the interactive pop gesture).
class NavigationController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.35;

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    ViewController* topViewController() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }

    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Returns the controller taken off, or null when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);
    void popToViewController(ViewController& controller, bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    bool isTransitioning() const { return m_transitioning; }

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    PanGestureRecognizer& interactivePopGestureRecognizer();
    // Asked before the interactive pop begins (gestureRecognizerShouldBegin of its delegate).
    void setInteractivePopShouldBegin(std::function<bool()> shouldBegin) {
        m_popShouldBegin = std::move(shouldBegin);
    }

    // Before and after a controller becomes the top one (UINavigationControllerDelegate).
    std::function<void(ViewController&, bool animated)> willShow;
    std::function<void(ViewController&, bool animated)> didShow;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Makes `to` the shown controller in place of `from` (either may be null); `forward` slides
    // from the right. `dropped` are held until the transition ends.
    void transition(ViewController* from, ViewController* to, bool animated, bool forward,
                    std::vector<std::shared_ptr<ViewController>> dropped);
    void layoutContent();
    void updateBar();
    void onInteractivePop(GestureRecognizer& recognizer);
    bool isShown() const;

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    std::shared_ptr<PanGestureRecognizer> m_popGesture;
    std::function<bool()> m_popShouldBegin;
    bool m_barHidden = false;
    bool m_transitioning = false;
};

}  // namespace oskit::ui
