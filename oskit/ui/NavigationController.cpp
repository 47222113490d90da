/*
 * Keeps a stack of child controllers and shows the top one's view under a NavigationBar inside a
 * container view. Push, pop, popTo and setViewControllers first change m_stack and the parent
 * links, then call transition(). transition() installs the new top view and refreshes the bar
 * through updateBar(). When animated and shown with both ends present it slides the two views;
 * otherwise it swaps them at once and defers the appearance callbacks to the next run-loop turn.
 * m_transitioning blocks the pop gesture and keeps layoutContent() from resizing the top view
 * mid-slide.
 */
#include "oskit/ui/NavigationController.h"

#include <algorithm>
#include <cmath>

#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/TabBarController.h"
#include "oskit/ui/ViewAnimations.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    m_bar = std::make_shared<NavigationBar>();
    m_popGesture =
        std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& r) { onInteractivePop(r); });
    // The gesture only begins for mostly rightward drags: translation (30, 10) qualifies, (10, 30)
    // does not. The stack must hold more than one controller, no slide may be running, and the
    // optional delegate check must pass.
    m_popGesture->setShouldBegin([this](PanGestureRecognizer& pan) {
        const Point t = pan.translationIn(nullptr);
        return t.x > std::abs(t.y) && m_stack.size() > 1 && !m_transitioning &&
               (!m_popShouldBegin || m_popShouldBegin());
    });
    if (root) {
        addChild(root);
        m_stack.push_back(std::move(root));
    }
}

NavigationController::~NavigationController() {
    for (const auto& c : m_stack) {
        // A controller may outlive its container: its item must no longer reach the bar.
        c->navigationItem().setChangeHandler({});
        // Only children still parented to this controller are detached.
        if (c->parentViewController() == this) {
            c->removeFromParent();
        }
    }
}

NavigationBar& NavigationController::navigationBar() {
    return *m_bar;
}

PanGestureRecognizer& NavigationController::interactivePopGestureRecognizer() {
    return *m_popGesture;
}

void NavigationController::loadView() {
    Window* w = window();
    // Without a window the container starts at 320x480 until laid out.
    auto container = std::make_shared<LayoutCallbackView>(w ? w->bounds() : Rect(0, 0, 320, 480));
    container->setBackgroundColor(Color::white());
    container->onLayout = [this] { layoutContent(); };
    container->addGestureRecognizer(m_popGesture);
    setView(container);
    if (ViewController* top = topViewController()) {
        // The top view is added before the bar so the bar stays above it.
        container->addSubview(top->viewPtr());
    }
    container->addSubview(m_bar);
    updateBar();
    layoutContent();
}

bool NavigationController::isShown() const {
    // view() is non-const, hence the const_cast.
    return isViewLoaded() && const_cast<NavigationController*>(this)->view().window() != nullptr;
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) {
        return;
    }
    const Rect b = view().bounds();
    m_bar->setFrame(Rect(0, 0, b.size.width, NavigationBar::kHeight));
    m_bar->setHidden(m_barHidden);
    const double top = m_barHidden ? 0 : NavigationBar::kHeight;
    // Skipped during a slide so the animated frames are not overwritten.
    if (ViewController* c = topViewController(); c && c->isViewLoaded() && !m_transitioning) {
        c->view().setFrame(Rect(0, top, b.size.width, std::max(0.0, b.size.height - top)));
    }
    // Views added after the bar would cover it, so it is brought back to the front.
    view().bringSubviewToFront(*m_bar);
}

void NavigationController::updateBar() {
    ViewController* top = topViewController();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The back callback is only given when a controller lies below the top one. It holds a weak
    // reference, so the bar's button does not keep this controller alive.
    m_bar->show(top ? &top->navigationItem() : nullptr, m_stack.size() > 1 ? std::function<void()>([weak] {
                    if (auto self = weak.lock()) {
                        static_cast<NavigationController&>(*self).popViewController(true);
                    }
                })
                                                                           : nullptr);
    if (TabBarController* tabs = tabBarController()) {
        tabs->updateTabBarVisibility();
    }
}

// The animated flag is ignored; the change applies at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_barHidden = hidden;
    layoutContent();
}

void NavigationController::transition(ViewController* from, ViewController* to, bool animated, bool forward,
                                      std::vector<std::shared_ptr<ViewController>> dropped) {
    // Without a view, or when the top controller is unchanged, there is nothing to swap. A loaded
    // view only needs its bar refreshed.
    if (!isViewLoaded() || from == to) {
        if (isViewLoaded()) {
            updateBar();
        }
        return;
    }
    // Appearance callbacks are only sent while the container is in a window.
    const bool shown = isShown();
    if (to && willShow) {
        willShow(*to, animated);
    }
    if (shown && from) {
        from->viewWillDisappear(animated);
    }
    View& container = view();
    const Rect b = container.bounds();
    const double top = m_barHidden ? 0 : NavigationBar::kHeight;
    const Rect content(0, top, b.size.width, std::max(0.0, b.size.height - top));
    if (to) {
        View& toView = to->view();
        toView.setFrame(content);
        if (shown) {
            to->viewWillAppear(animated);
        }
        // A forward view goes on top. A backward one is inserted at index 0, under the leaving
        // view, which slides off to uncover it.
        if (forward || !from) {
            container.addSubview(to->viewPtr());
        } else {
            container.insertSubview(to->viewPtr(), 0);
        }
    }
    updateBar();
    container.bringSubviewToFront(*m_bar);

    // finish holds strong references to this controller, both ends and the dropped controllers, so
    // all survive until the slide ends or the posted task runs.
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    std::shared_ptr<ViewController> fromKeep = from ? from->shared_from_this() : nullptr;
    std::shared_ptr<ViewController> toKeep = to ? to->shared_from_this() : nullptr;
    auto finish = [self, fromKeep, toKeep, shown, animated, content, dropped = std::move(dropped)](bool) {
        self->m_transitioning = false;
        // The old view is removed unless it is the top again by the time finish runs. Its frame is
        // reset so it does not keep an off-screen slide position.
        if (fromKeep && fromKeep->isViewLoaded() && fromKeep != self->m_stack.back()) {
            fromKeep->view().removeFromSuperview();
            fromKeep->view().setFrame(content);
        }
        if (shown && fromKeep) {
            fromKeep->viewDidDisappear(animated);
        }
        if (shown && toKeep) {
            toKeep->viewDidAppear(animated);
        }
        if (toKeep && self->didShow) {
            self->didShow(*toKeep, animated);
        }
        // With m_transitioning cleared, this restores the top view's frame and the bar's place.
        self->layoutContent();
    };
    if (animated && shown && from && to) {
        m_transitioning = true;
        const double w = b.size.width;
        View& toView = to->view();
        View& fromView = from->view();
        // Starting frames are set outside the animation. A forward view starts at x = w; a
        // backward one starts at -w/3. With w = 320 the leaving view ends at -106.7 going forward,
        // or at 320 going back.
        View::performWithoutAnimation([&] {
            toView.setFrame(
                Rect(forward ? w : -w / 3, content.origin.y, content.size.width, content.size.height));
        });
        AnimationOptions options;
        options.curve = TimingFunction::easeOut();
        View::animate(
            kTransitionDuration, 0, options,
            [&] {
                toView.setFrame(content);
                fromView.setFrame(
                    Rect(forward ? -w / 3 : w, content.origin.y, content.size.width, content.size.height));
            },
            finish);
        return;
    }
    // Without a slide, the old view leaves at once.
    if (from && from->isViewLoaded() && from->view().superview() == &container) {
        from->view().removeFromSuperview();
    }
    // With a window, finish runs on the next loop turn, after the caller returns; without one it
    // runs immediately.
    if (Window* w = container.window()) {
        w->runLoop().post([finish] { finish(true); });
    } else {
        finish(true);
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    // Null controllers, controllers with a parent and controllers already on the stack are
    // ignored.
    if (!controller || controller->parentViewController() ||
        std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end()) {
        return;
    }
    ViewController* from = topViewController();
    addChild(controller);
    m_stack.push_back(controller);
    transition(from, controller.get(), animated, true, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (m_stack.size() <= 1) {
        return nullptr;
    }
    std::shared_ptr<ViewController> popped = m_stack.back();
    m_stack.pop_back();
    // The popped controller is detached now, but stays alive through `dropped` until the
    // transition ends.
    popped->removeFromParent();
    transition(popped.get(), topViewController(), animated, false, {popped});
    return popped;
}

void NavigationController::popToViewController(ViewController& controller, bool animated) {
    auto it =
        std::find_if(m_stack.begin(), m_stack.end(), [&](const auto& c) { return c.get() == &controller; });
    // Nothing happens when the controller is not on the stack or is already the top.
    if (it == m_stack.end() || it + 1 == m_stack.end()) {
        return;
    }
    ViewController* from = topViewController();
    // Everything above `controller`, which is kept alive until the transition ends.
    std::vector<std::shared_ptr<ViewController>> dropped(it + 1, m_stack.end());
    m_stack.erase(it + 1, m_stack.end());
    for (const auto& c : dropped) {
        c->removeFromParent();
    }
    transition(from, topViewController(), animated, false, std::move(dropped));
}

void NavigationController::popToRootViewController(bool animated) {
    if (!m_stack.empty()) {
        popToViewController(*m_stack.front(), animated);
    }
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    ViewController* from = topViewController();
    std::vector<std::shared_ptr<ViewController>> old = std::move(m_stack);
    for (const auto& c : old) {
        c->removeFromParent();
    }
    m_stack.clear();
    for (auto& c : controllers) {
        if (c && !c->parentViewController()) {
            addChild(c);
            m_stack.push_back(std::move(c));
        }
    }
    // The slide goes forward only when the new top was not in the old stack. Replacing [A, B] with
    // [A, B, C] slides in from the right; replacing it with [A] slides back.
    const bool forward =
        std::find(old.begin(), old.end(), m_stack.empty() ? nullptr : m_stack.back()) == old.end();
    transition(from, topViewController(), animated, forward, std::move(old));
}

void NavigationController::onInteractivePop(GestureRecognizer& recognizer) {
    if (recognizer.state() != GestureRecognizer::State::Ended || !isViewLoaded()) {
        return;
    }
    // On release, the pop commits past a third of the width (about 107 points at 320) or when
    // flung faster than 500 along x.
    const double moved = m_popGesture->translationIn(nullptr).x;
    if (moved > view().bounds().size.width / 3 || m_popGesture->velocity().x > 500) {
        popViewController(true);
    }
}

// These appearance callbacks are passed on to the top child only.
void NavigationController::viewWillAppear(bool animated) {
    if (ViewController* top = topViewController()) {
        top->viewWillAppear(animated);
    }
}

void NavigationController::viewDidAppear(bool animated) {
    if (ViewController* top = topViewController()) {
        top->viewDidAppear(animated);
    }
}

void NavigationController::viewWillDisappear(bool animated) {
    if (ViewController* top = topViewController()) {
        top->viewWillDisappear(animated);
    }
}

void NavigationController::viewDidDisappear(bool animated) {
    if (ViewController* top = topViewController()) {
        top->viewDidDisappear(animated);
    }
}

}  // namespace oskit::ui
