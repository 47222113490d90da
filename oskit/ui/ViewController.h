#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/ui/NavigationItem.h"
#include "oskit/ui/View.h"

namespace oskit {
class RunLoop;
}

namespace oskit::ui {

class Window;
class NavigationController;
class TabBarController;

enum class ModalPresentationStyle {
    FullScreen,          // covers the window; the presenting controller's view leaves the window
    OverFullScreen,      // covers the window; what lies below stays (half-transparent overlays)
    OverCurrentContext,  // covers the presenting controller's view only; it stays
    Custom,              // as OverFullScreen: the presented controller draws what covers
};

// How a presentation comes on screen when animated.
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// Manages one view (UIViewController): made lazily by loadView(), with load and appearance
// callbacks, and modal presentation. A controller presents at most one other at a time; the
// presented controllers form a chain from the window's root. Transitions are immediate; the
// did-appear and did-disappear callbacks and the completion run on the next turn of the run loop,
// as UIKit's do after its transition. Controllers live in shared_ptrs; a presenting controller owns
// the one it presents.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double kPresentationDuration = 0.3;

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Loads the view on first use (loadView, then viewDidLoad).
    View& view();
    ViewPtr viewPtr();
    bool isViewLoaded() const { return m_view != nullptr; }
    const std::string& title() const { return m_title; }
    // Also the navigation item's title.
    virtual void setTitle(std::string title);
    NavigationItem& navigationItem() { return m_navigationItem; }
    TabBarItem& tabBarItem() { return m_tabBarItem; }
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }

    // --- containment: a container (navigation or tab bar controller) holds its children.
    ViewController* parentViewController() const { return m_parent; }
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    // The nearest container of that kind above this controller, or null.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    ViewController* presentedViewController() const { return m_presented.get(); }
    ViewController* presentingViewController() const { return m_presenting; }
    ModalPresentationStyle modalPresentationStyle() const { return m_style; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_style = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_transition; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transition = style; }

    // Presents `controller` over this one (a child presents from its outermost container, as UIKit
    // does). An animated presentation slides up or fades in on screen; the callbacks keep their
    // order and turn. Refused (returns false, logs why, no completion) when
    // this controller already presents one, when `controller` is already presented or is a root,
    // or when this controller is not in a window.
    bool present(std::shared_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses the controller this one presents, with everything it presents in turn; on a
    // controller that presents nothing, asks its presenting controller to dismiss it (for a child,
    // the one that presented its container).
    // Containers may refuse a dismissal sent to them directly (a child's dismissal is not sent to
    // its container but to the controller that presented it).
    virtual void dismiss(bool animated, std::function<void()> completion = {});

    // Rotation (UIKit's answers; a window resize stands for a rotation). Orientation masks as
    // UIKit's: 2 portrait, 8 and 16 the landscapes, 26 all but upside down.
    virtual bool shouldAutorotate() const { return true; }
    virtual int supportedInterfaceOrientations() const { return kAllButUpsideDown; }
    // 1 portrait, 3 and 4 the landscapes.
    virtual int preferredInterfaceOrientationForPresentation() const { return kPortrait; }
    static constexpr int kAllButUpsideDown = 26;
    static constexpr int kPortrait = 1;

    // The window the controller is shown in (as a root or through the presented chain), or null.
    Window* window() const;
    // True from the start of this controller's dismissal until its view has disappeared, so that
    // viewWillDisappear can tell a dismissal from being covered by another presentation.
    bool isBeingDismissed() const { return m_beingDismissed; }

protected:
    friend class Window;
    friend class NavigationController;
    friend class TabBarController;
    // Makes the view; the default is a plain view the size of the window.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    void setView(ViewPtr view);

private:
    void postToLoop(std::function<void()> block);

    ViewPtr m_view;
    std::string m_title;
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenting = nullptr;
    Window* m_window = nullptr;  // set on a root
    ModalPresentationStyle m_style = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle m_transition = ModalTransitionStyle::CoverVertical;
    ViewController* m_parent = nullptr;
    NavigationItem m_navigationItem;
    TabBarItem m_tabBarItem;
    bool m_hidesBottomBar = false;
    bool m_beingDismissed = false;
    bool m_presentingViewRemoved = false;  // a full-screen controller took this one's view off the window
    std::size_t m_removedViewIndex = 0;    // where that view was among the window's subviews
    std::shared_ptr<bool> m_alive;         // lets posted callbacks notice the controller is gone
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace oskit::ui
