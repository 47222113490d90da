/*
 * Keeps a process-wide list of windows and a single key window, orders the windows by level and
 * then by a counter taken each time one is brought forward, and feeds controllers, first
 * responders, touches and the wheel into each window's tree. Construction registers a window and
 * destruction removes it, passing key status to the front-most visible window. A touch is bound at
 * Began to the view hit and to the enabled recognizers above it, and stays in m_touches until
 * Ended or Cancelled.
 */
#include "oskit/ui/Window.h"

#include <algorithm>

#include "oskit/app/AppPaths.h"
#include "oskit/text/FontLibrary.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/ViewAnimations.h"
#include "oskit/ui/ViewController.h"

namespace oskit::ui {

namespace {

// Made on first use; it holds raw pointers that each destructor removes.
std::vector<Window*>& allWindows() {
    static std::vector<Window*> list;
    return list;
}
// Each construction or bring-forward takes the next value, so a larger m_order means brought
// forward later.
std::uint64_t g_nextOrder = 1;

}  // namespace

Window::Window(Size size, RunLoop& loop) : m_loop(loop), m_keyboard(*this), m_order(g_nextOrder++) {
    allWindows().push_back(this);
    // The app's font names resolve through the shipped aliases from the first window on.
    text::FontLibrary::loadAliases(AppPaths::resourceDirectory() + "/fonts/fonts.conf");
    setFrame(Rect({0, 0}, size));
    // The latest window's loop becomes the fallback; the destructor clears it only if it is still
    // this window's loop.
    ViewAnimations::setFallbackLoop(&loop);
}

bool Window::hasRunningAnimations() const {
    return ViewAnimations::anyIn(*this);
}

namespace {
Window* g_keyWindow = nullptr;
}  // namespace

Window::~Window() {
    // Removed first, so the search below cannot pick the dying window.
    std::erase(allWindows(), this);
    if (g_keyWindow == this) {
        g_keyWindow = nullptr;
        // The front-most visible window takes over.
        const auto list = windows();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (!(*it)->isHidden()) {
                g_keyWindow = *it;
                break;
            }
        }
    }
    if (ViewAnimations::fallbackLoop() == &m_loop) {
        ViewAnimations::setFallbackLoop(nullptr);
    }
    m_firstResponder = nullptr;
    m_touches.clear();
    if (m_root) {
        // The root controller's back pointer is cleared, so it no longer refers to this window.
        m_root->m_window = nullptr;
    }
}

Window* Window::keyWindow() {
    return g_keyWindow;
}

void Window::makeKeyWindow() {
    g_keyWindow = this;
}

void Window::makeKeyAndVisible() {
    g_keyWindow = this;
    // A new order puts it in front of the other windows of its level.
    m_order = g_nextOrder++;
    setHidden(false);
    markChanged();
}

void Window::setHidden(bool hidden) {
    // Read before View::setHidden, to tell a real show or hide from a repeated call.
    const bool was = isHidden();
    View::setHidden(hidden);
    // Only a key window that goes from shown to hidden hands over key status; if no other visible
    // window exists, it stays key while hidden.
    if (!was && hidden && g_keyWindow == this) {
        const auto list = windows();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (*it != this && !(*it)->isHidden()) {
                g_keyWindow = *it;
                break;
            }
        }
    } else if (was && !hidden) {
        // Showing again brings the window forward within its level.
        m_order = g_nextOrder++;
        // A window shown with a field being edited takes the keyboard, or typing goes elsewhere.
        if (m_firstResponder) {
            g_keyWindow = this;
        }
    }
    // Counted as a change even when the hidden state did not change.
    markChanged();
}

std::vector<Window*> Window::windows() {
    std::vector<Window*> list = allWindows();
    // Back to front: e.g. level 0 order 5, level 1000 order 2 and level 0 order 7 sort as 5, 7,
    // then the level 1000 window, which is front-most.
    std::stable_sort(list.begin(), list.end(), [](const Window* a, const Window* b) {
        return a->m_level != b->m_level ? a->m_level < b->m_level : a->m_order < b->m_order;
    });
    return list;
}

std::vector<Window*> Window::windowsOn(const RunLoop& loop) {
    std::vector<Window*> list = windows();
    // Windows are matched by the address of their loop.
    std::erase_if(list, [&](const Window* w) { return &w->m_loop != &loop; });
    return list;
}

void Window::setSize(Size size) {
    setFrame(Rect({0, 0}, size));
    // Walks the presentation chain from the root; a presented controller keeps its frame when its
    // style is OverCurrentContext or its view is not directly in this window.
    for (ViewController* c = m_root.get(); c; c = c->presentedViewController()) {
        if (c->isViewLoaded() && c->view().superview() == this &&
            (c == m_root.get() ||
             c->modalPresentationStyle() != ModalPresentationStyle::OverCurrentContext)) {
            c->view().setFrame(bounds());
        }
    }
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Setting the same controller again does nothing, so it sees no disappear and appear cycle.
    if (controller == m_root) {
        return;
    }
    if (m_root) {
        // Anything it presented is dismissed first; the removal of its view is then bracketed by
        // the disappear callbacks.
        m_root->dismiss(false, {});
        if (m_root->isViewLoaded()) {
            m_root->viewWillDisappear(false);
            m_root->view().removeFromSuperview();
            m_root->viewDidDisappear(false);
        }
        m_root->m_window = nullptr;
    }
    m_root = std::move(controller);
    if (m_root) {
        // The back pointer is set before the view is asked for and before the appear callbacks
        // run.
        m_root->m_window = this;
        View& view = m_root->view();
        view.setFrame(bounds());
        m_root->viewWillAppear(false);
        // Index 0 puts the root's view behind every other subview of the window.
        insertSubview(view.shared_from_this(), 0);
        m_root->viewDidAppear(false);
    }
}

ViewController* Window::topViewController() const {
    ViewController* top = m_root.get();
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    return top;
}

// Both refusals are asked before any state changes, so a refusal leaves the old responder in place
// and returns false; the resign and become callbacks run only after m_firstResponder holds the new
// view.
bool Window::makeFirstResponder(View* view) {
    if (view == m_firstResponder) {
        return true;
    }
    View* old = m_firstResponder;
    if (old && !old->willResignFirstResponder()) {
        return false;
    }
    if (view && !view->willBecomeFirstResponder()) {
        return false;
    }
    m_firstResponder = view;
    // The window of the field the player edits takes the keys (a login window over the game is
    // shown without being made key).
    if (view && !isHidden()) {
        g_keyWindow = this;
    }
    if (old) {
        old->didResignFirstResponder();
    }
    if (view) {
        view->didBecomeFirstResponder();
    }
    // The keyboard hears of the change after both views have been told.
    m_keyboard.firstResponderChanged();
    markChanged();
    return true;
}

bool Window::sendTouch(TouchPhase phase, std::int64_t id, Point location, double timestamp) {
    // At Began the touch is bound to the hit view; a touch over nothing but the window is left for
    // whatever lies below.
    if (phase == TouchPhase::Began) {
        View* hit = hitTest(location);
        if (!hit || hit == this) {
            return false;
        }
        ActiveTouch active;
        active.touch = ViewTouch{id, location, location, timestamp, hit};
        active.view = hit->shared_from_this();
        // Enabled recognizers are gathered from the hit view up through its superviews, innermost
        // first; ones enabled later do not join this touch.
        for (View* v = hit; v; v = v->superview()) {
            for (const auto& recognizer : v->gestureRecognizers()) {
                if (recognizer->isEnabled()) {
                    active.recognizers.push_back(recognizer);
                }
            }
        }
        // A Began for an id already active replaces that touch.
        auto [it, inserted] = m_touches.insert_or_assign(id, std::move(active));
        deliver(it->second, phase);
        return true;
    }
    auto it = m_touches.find(id);
    if (it == m_touches.end()) {
        return false;
    }
    // Later phases update only the current location and timestamp of the bound touch.
    it->second.touch.location = location;
    it->second.touch.timestamp = timestamp;
    deliver(it->second, phase);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Looked up again rather than reusing the iterator, since delivery ran view and recognizer
        // code.
        auto done = m_touches.find(id);
        if (done != m_touches.end()) {
            for (const auto& recognizer : done->second.recognizers) {
                // Each recognizer that took part is reset, so it starts fresh on the next touch.
                recognizer->reset();
            }
            m_touches.erase(done);
        }
    }
    return true;
}

bool Window::sendWheel(Point location, double deltaX, double deltaY) {
    // From the view under the point up to, but not including, the window; the first view that
    // scrolls ends the walk.
    for (View* v = hitTest(location); v && v != this; v = v->superview()) {
        // Held: scrolling may change the tree.
        const ViewPtr held = v->shared_from_this();
        if (v->wheelScrolled(v->convertPointFrom(location, nullptr), deltaX, deltaY)) {
            return true;
        }
    }
    return false;
}

void Window::deliver(ActiveTouch& active, TouchPhase phase) {
    const TouchList touches{&active.touch};
    // A copy, so the loop is unaffected if the touch's recognizer list changes during a callback.
    const auto recognizers = active.recognizers;
    for (const auto& recognizer : recognizers) {
        using State = GestureRecognizer::State;
        // A recognizer that has failed or finished gets no further phases of this touch.
        if (recognizer->state() == State::Failed || recognizer->state() == State::Ended) {
            continue;
        }
        switch (phase) {
            case TouchPhase::Began:
                recognizer->touchesBegan(touches);
                break;
            case TouchPhase::Moved:
                recognizer->touchesMoved(touches);
                break;
            case TouchPhase::Ended:
                recognizer->touchesEnded(touches);
                break;
            case TouchPhase::Cancelled:
                recognizer->touchesCancelled(touches);
                break;
        }
        // A discrete gesture takes the touch when it is recognised, a continuous one when it begins.
        const bool recognised = recognizer->state() == State::Ended || recognizer->state() == State::Began;
        // Only the first recognizer that recognises cancels the view; the view gets
        // touchesCancelled once, and because the flag lives in ActiveTouch it gets no later phase
        // of this touch.
        if (recognised && recognizer->cancelsTouchesInView() && !active.cancelledInView) {
            active.cancelledInView = true;
            active.view->touchesCancelled(touches);
        }
    }
    if (active.cancelledInView) {
        return;
    }
    switch (phase) {
        case TouchPhase::Began:
            active.view->touchesBegan(touches);
            break;
        case TouchPhase::Moved:
            active.view->touchesMoved(touches);
            break;
        case TouchPhase::Ended:
            active.view->touchesEnded(touches);
            break;
        case TouchPhase::Cancelled:
            active.view->touchesCancelled(touches);
            break;
    }
}

bool Window::hasVisibleContent() const {
    // A hidden or nearly transparent window (alpha under 0.01) draws nothing, whatever it holds.
    if (isHidden() || presentationAlpha() < 0.01) {
        return false;
    }
    if (!backgroundColor().isClear()) {
        return true;
    }
    // An empty root view (the game shows through it) draws nothing: the layer can be skipped.
    struct Walk {
        static bool visible(const View& v) {
            // A hidden or nearly transparent view hides its whole subtree, so its subviews are not
            // visited.
            if (v.isHidden() || v.presentationAlpha() < 0.01) {
                return false;
            }
            if (!v.backgroundColor().isClear() || v.contents() || v.borderWidth() > 0 || !v.text().empty()) {
                return true;
            }
            // Views that draw for themselves count even with no background, contents, border or
            // text.
            if (v.drawsContent()) {
                return true;
            }
            for (const ViewPtr& s : v.subviews()) {
                if (visible(*s)) {
                    return true;
                }
            }
            return false;
        }
    };
    for (const ViewPtr& s : subviews()) {
        if (Walk::visible(*s)) {
            return true;
        }
    }
    return false;
}

}  // namespace oskit::ui
