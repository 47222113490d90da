/*
 * Implements lazy view loading, parent links for containment, lookup of the nearest navigation or
 * tab bar container, and modal presentation and dismissal. Presentation and dismissal change the
 * window's subviews and the presented/presenting links at once and send the will-appear and
 * will-disappear callbacks synchronously. Did-appear, did-disappear and the completion are
 * deferred through postToLoop to the window's run loop, or run at once when there is no window. A
 * shared alive flag, cleared in the destructor, lets those deferred blocks skip their work once
 * the controller is destroyed. Requests sent to a child are forwarded to its outermost container
 * before anything is checked.
 */
#include "oskit/ui/ViewController.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TabBarController.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

// The flag is heap-shared so that blocks queued by postToLoop can hold a weak reference that
// outlives the controller.
ViewController::ViewController() : m_alive(std::make_shared<bool>(true)) {}

// Queued blocks test this flag before running, so none of them touches the controller once
// destruction has begun.
ViewController::~ViewController() {
    *m_alive = false;
    // The view's back pointer is detached only if it still names this controller, because another
    // controller may have taken the view with its own setView.
    if (m_view && m_view->m_controller == this) {
        m_view->m_controller = nullptr;
    }
    // The presented controller keeps a raw back pointer to this one, and nulling it keeps its
    // window() and dismiss() from walking into a destroyed controller.
    if (m_presented) {
        m_presented->m_presenting = nullptr;
    }
}

View& ViewController::view() {
    return *viewPtr();
}

ViewPtr ViewController::viewPtr() {
    // Loading happens once. loadView may install a view through setView, and if it leaves none a
    // plain View is used. viewDidLoad runs only after a view is set.
    if (!m_view) {
        loadView();
        if (!m_view) {
            setView(std::make_shared<View>());
        }
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView() {
    Window* w = window();
    // The default size is the window's bounds, or 320 by 480 points when window() finds no window.
    setView(std::make_shared<View>(w ? w->bounds() : Rect(0, 0, 320, 480)));
}

void ViewController::setView(ViewPtr view) {
    // This keeps the view's m_controller back pointer on exactly one owner: the old view is
    // released only if it still points here.
    if (m_view && m_view->m_controller == this) {
        m_view->m_controller = nullptr;
    }
    m_view = std::move(view);
    if (m_view) {
        m_view->m_controller = this;
    }
}

void ViewController::setTitle(std::string title) {
    m_title = std::move(title);
    m_navigationItem.setTitle(m_title);
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    // Null, self and a child that already has a parent are ignored, so a controller has at most
    // one parent. Only the raw parent pointer is set; the child's shared_ptr is not stored, so the
    // caller must keep the child alive.
    if (!child || child.get() == this || child->m_parent) {
        return;
    }
    child->m_parent = this;
}

void ViewController::removeFromParent() {
    // Only this side of the link is cleared; nothing in the parent is touched here.
    m_parent = nullptr;
}

NavigationController* ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller never returns itself, and the
    // nearest ancestor of that type wins.
    for (ViewController* p = m_parent; p; p = p->m_parent) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) {
            return nav;
        }
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    // Each step tests the parent, not the controller itself, so the result is never this
    // controller; with nested tab bar controllers the innermost one is returned.
    for (const ViewController* c = this; c; c = c->m_parent) {
        if (auto* tabs = dynamic_cast<TabBarController*>(c->m_parent)) {
            return tabs;
        }
    }
    return nullptr;
}

Window* ViewController::window() const {
    // Climbs to the outermost container, then follows the presenting links down to the bottom of
    // the modal chain, whose m_window is set when it is a window's root. For example, a child of a
    // navigation controller presented by the root finds the root's window.
    const ViewController* root = this;
    while (root->m_parent) {
        root = root->m_parent;
    }
    while (root->m_presenting) {
        root = root->m_presenting;
    }
    if (root->m_window) {
        return root->m_window;
    }
    // Otherwise the result is whatever window the loaded view currently sits in.
    return m_view ? m_view->window() : nullptr;
}

void ViewController::postToLoop(std::function<void()> block) {
    Window* w = window();
    // With no window there is no run loop, so the block runs synchronously now.
    if (!w) {
        block();
        return;
    }
    // The queued block holds only a weak reference to the flag and runs only while the flag exists
    // and is true.
    std::weak_ptr<bool> alive = m_alive;
    w->runLoop().post([alive, block = std::move(block)] {
        if (auto a = alive.lock(); a && *a) {
            block();
        }
    });
}

bool ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    // Presenting from a child is forwarded to the outermost container, which then does every check
    // itself.
    if (m_parent) {
        ViewController* host = m_parent;
        while (host->m_parent) {
            host = host->m_parent;
        }
        return host->present(std::move(controller), animated, std::move(completion));
    }
    Window* w = window();
    const char* refusal = nullptr;
    // The checks run in order; the first failure is logged, false is returned and the completion
    // never runs.
    if (!controller || controller.get() == this) {
        refusal = "nothing to present";
    } else if (m_presented) {
        refusal = "it is already presenting a controller";
    } else if (controller->m_presenting || controller->m_window) {
        refusal = "the controller is already shown";
    } else if (!w) {
        refusal = "its view is not in a window";
    }
    if (refusal) {
        std::fprintf(stderr, "oskit::ui: a view controller refused to present: %s\n", refusal);
        return false;
    }
    // This controller now owns the presented one, which keeps only a raw back pointer.
    m_presented = controller;
    controller->m_presenting = this;

    // view() loads the presented controller's view (running its viewDidLoad) before it is sized.
    // OverCurrentContext covers this controller's view rect in window coordinates when that view
    // is on screen; otherwise, and for every other style, the view fills the window's bounds.
    View& presentedView = controller->view();
    if (controller->m_style == ModalPresentationStyle::OverCurrentContext && isViewLoaded() &&
        m_view->window()) {
        presentedView.setFrame(m_view->frameInWindow());
    } else {
        presentedView.setFrame(w->bounds());
    }
    // Will-appear is sent before the view enters the window; did-appear is deferred below.
    controller->viewWillAppear(animated);
    w->addSubview(presentedView.shared_from_this());
    if (animated) {
        // On screen only: the controller's view is in place (and takes touches) at once.
        const Rect target = presentedView.frame();
        // The final frame and alpha are recorded, the view jumps to its start state without
        // animating, then animates back. Cross dissolve starts transparent; cover vertical starts
        // one window height lower, so with a 480-point-high window a target at y 0 starts at y
        // 480.
        const double alpha = presentedView.alpha();
        View::performWithoutAnimation([&] {
            if (controller->m_transition == ModalTransitionStyle::CrossDissolve) {
                presentedView.setAlpha(0);
            } else {
                presentedView.setFrame(Rect(target.origin.x, target.origin.y + w->bounds().size.height,
                                            target.size.width, target.size.height));
            }
        });
        AnimationOptions options;
        options.allowUserInteraction = true;
        View::animate(kPresentationDuration, 0, options, [&] {
            presentedView.setFrame(target);
            presentedView.setAlpha(alpha);
        });
    }
    // Only FullScreen takes this controller's view off screen; the other styles leave it below the
    // presented view.
    const bool coversThis = controller->m_style == ModalPresentationStyle::FullScreen;
    if (coversThis && isViewLoaded() && m_view->superview()) {
        viewWillDisappear(animated);
        // The index among the window's subviews is saved so that dismiss can put the view back at
        // the same depth. A view held by some other superview leaves the old index unchanged.
        if (m_view->superview() == w) {
            const auto& siblings = w->subviews();
            m_removedViewIndex =
                static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), m_view) - siblings.begin());
        }
        m_view->removeFromSuperview();
        m_presentingViewRemoved = true;
    }
    // A weak reference keeps the deferred block from holding on to a presentation that was
    // dismissed before the next turn.
    std::weak_ptr<ViewController> weakPresented = controller;
    postToLoop([this, weakPresented, coversThis, animated, completion = std::move(completion)] {
        // The flag is read again when the block runs, because a dismissal before then can reset
        // it, and then no did-disappear is sent for a view that has already come back.
        if (coversThis && m_presentingViewRemoved) {
            viewDidDisappear(animated);
        }
        if (auto presented = weakPresented.lock()) {
            presented->viewDidAppear(animated);
        }
        if (completion) {
            completion();
        }
    });
    return true;
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // The base is the controller whose presented chain is removed: this one if it presents
    // something, otherwise the one that presented it. So dismissing a presented controller removes
    // it and everything above it.
    ViewController* base = m_presented ? this : m_presenting;
    // A child that neither presents nor is presented hands the request to its outermost container.
    // The qualified call runs this class's dismiss, so any override in the container is bypassed.
    if (!base && m_parent) {
        ViewController* container = m_parent;
        while (container->m_parent) {
            container = container->m_parent;
        }
        container->ViewController::dismiss(animated, std::move(completion));
        return;
    }
    // Nothing is presented on either side, so this is a no-op and the completion never runs.
    if (!base) {
        return;
    }
    Window* w = window();
    // Top of the chain first.
    std::vector<std::shared_ptr<ViewController>> chain;
    // Collects everything above the base, each held by shared_ptr so the chain survives the link
    // resets below. Reversing puts the topmost first, so will-disappear and removal go from the
    // top down.
    for (ViewController* c = base->m_presented.get(); c; c = c->m_presented.get()) {
        chain.push_back(c->shared_from_this());
    }
    std::reverse(chain.begin(), chain.end());
    // Each view found in the window overwrites this index, so it ends at the slot of the lowest
    // chain view in the window.
    std::size_t insertAt = 0;
    ViewPtr leaving;  // the top view, shown leaving when animated
    for (const auto& c : chain) {
        c->m_beingDismissed = true;
        if (c->isViewLoaded() && c->m_view->superview()) {
            c->viewWillDisappear(animated);
            if (w && c->m_view->superview() == w) {
                const auto& siblings = w->subviews();
                insertAt = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), c->m_view) -
                                                    siblings.begin());
                // Only the topmost visible view in the window is snapshotted, at the main screen's
                // scale, to stand in for the leaving animation.
                if (!leaving && !c->m_view->isHidden()) {
                    leaving = std::make_shared<ImageView>(
                        ViewRenderer::snapshot(*c->m_view, Screen::main().scale()));
                    leaving->setFrame(c->m_view->frame());
                }
            }
            c->m_view->removeFromSuperview();
        }
        // Clearing this here keeps a still-pending present block from sending did-disappear to a
        // chain member.
        c->m_presentingViewRemoved = false;
    }
    // Only a base whose view a FullScreen presentation removed comes back. Suppose the base sat at
    // index 0 under a button at 1. After presenting, the window holds the button and the presented
    // view, so insertAt is 1, min(0, 1) is 0, and the base goes back under the button.
    const bool reappears = base->m_presentingViewRemoved;
    if (reappears && w && base->isViewLoaded()) {
        base->viewWillAppear(animated);
        // Back where it was: views the window holds above it (a floating button, say) stay above.
        const std::size_t back = std::min(base->m_removedViewIndex, insertAt);
        w->insertSubview(base->m_view, back);
        base->m_presentingViewRemoved = false;
    }
    if (animated && leaving && w) {
        // On screen only: the controllers are gone at once (and their callbacks keep their turns);
        // a picture of the top one slides down or fades, taking no touches.
        const ModalTransitionStyle transition = chain.front()->m_transition;
        leaving->setUserInteractionEnabled(false);
        // The picture goes where the top view was, one slot higher when the base was reinserted at
        // or below that spot, and is clamped to the subview count.
        w->insertSubview(leaving, std::min(insertAt + (reappears ? 1 : 0), w->subviews().size()));
        // The picture animates from its frame either to transparent or to one window height lower,
        // and the completion takes it out of the window.
        const Rect from = leaving->frame();
        View::animate(
            kPresentationDuration, 0, AnimationOptions{},
            [&] {
                if (transition == ModalTransitionStyle::CrossDissolve) {
                    leaving->setAlpha(0);
                } else {
                    leaving->setFrame(Rect(from.origin.x, from.origin.y + w->bounds().size.height,
                                           from.size.width, from.size.height));
                }
            },
            // Weak: the picture's own animation holds this completion, and the window holds the picture.
            [gone = std::weak_ptr<View>(leaving)](bool) {
                if (auto picture = gone.lock()) {
                    picture->removeFromSuperview();
                }
            });
    }
    // Every link in the chain is broken, releasing ownership. The captured chain vector keeps the
    // controllers alive until the posted block has run.
    for (const auto& c : chain) {
        c->m_presenting = nullptr;
        c->m_presented.reset();
    }
    base->m_presented.reset();
    // Deferred in order: did-disappear for each controller, topmost first, with m_beingDismissed
    // cleared; then the base's did-appear if it came back; then the completion. The block is
    // guarded by the base's alive flag.
    base->postToLoop([base, chain, reappears, animated, completion = std::move(completion)] {
        for (const auto& c : chain) {
            c->viewDidDisappear(animated);
            c->m_beingDismissed = false;
        }
        if (reappears) {
            base->viewDidAppear(animated);
        }
        if (completion) {
            completion();
        }
    });
}

}  // namespace oskit::ui
