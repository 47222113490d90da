/*
 * Drives a window with synthetic touches and keystrokes and reads back what is visible. Each
 * action sends its events through the window or the simulated keyboard and then calls settle(),
 * which runs the run loop until idle and lays the window out, so the next query sees the outcome.
 * Queries go through collect(), which lists the window's tree back to front and skips hidden or
 * nearly transparent subtrees; findFrontMost() scans that list from its end, so the front-most
 * match wins. Each gesture takes a fresh touch id from a counter.
 */
#include "oskit/ui/TestDriver.h"

#include <algorithm>

#include "oskit/ui/ViewController.h"
#include "oskit/ui/ViewRenderer.h"

namespace oskit::ui {

namespace {

// True only when the view and every superview above it are unhidden with a presentation alpha of
// at least 0.01.
bool visibleInTree(const View& view) {
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->presentationAlpha() < 0.01) {
            return false;
        }
    }
    return true;
}

// Pre-order walk: a parent comes before its subviews, and subviews come in array order, so later
// entries lie in front. A hidden or faded view drops its whole subtree.
void collect(const View& view, std::vector<const View*>& out) {
    if (view.isHidden() || view.presentationAlpha() < 0.01) {
        return;
    }
    out.push_back(&view);
    for (const ViewPtr& s : view.subviews()) {
        collect(*s, out);
    }
}

}  // namespace

TestDriver::TestDriver(Window& window) : m_window(window), m_keyboard(window.keyboard()) {}

double TestDriver::now() const {
    return m_window.runLoop().clock().now();
}

void TestDriver::settle() {
    m_window.runLoop().runUntilIdle();
    m_window.layoutIfNeeded();
}

void TestDriver::advance(double seconds) {
    m_window.runLoop().advance(seconds);
    m_window.layoutIfNeeded();
}

// Down and up share one id and the same virtual time. Only the Began result is returned, since
// that is when a view takes the touch.
bool TestDriver::tap(Point location) {
    const std::int64_t id = m_nextTouch++;
    const bool taken = m_window.sendTouch(TouchPhase::Began, id, location, now());
    m_window.sendTouch(TouchPhase::Ended, id, location, now());
    settle();
    return taken;
}

bool TestDriver::tap(const View& view) {
    // Taps the middle of the part of the frame that overlaps the window. For example, a frame
    // spanning x -50..50 in a window spanning 0..320 gives x0 0 and x1 50, so the tap lands at x
    // 25.
    Rect r = view.frameInWindow();
    const Rect& w = m_window.bounds();
    const double x0 = std::max(r.minX(), w.minX()), x1 = std::min(r.maxX(), w.maxX());
    const double y0 = std::max(r.minY(), w.minY()), y1 = std::min(r.maxY(), w.maxY());
    return tap(Point{(x0 + x1) / 2, (y0 + y1) / 2});
}

bool TestDriver::tapText(const std::string& text) {
    const View* view = findText(text);
    // When no view shows the text, no touch is sent.
    return view && tap(*view);
}

// Move i lands at from + (to - from) * i / steps, so the last move reaches `to`. With (0,0) to
// (100,0) and 4 steps, the moves are at x 25, 50, 75 and 100. A steps value below 1 is raised to
// 1.
bool TestDriver::drag(Point from, Point to, int steps) {
    const std::int64_t id = m_nextTouch++;
    const bool taken = m_window.sendTouch(TouchPhase::Began, id, from, now());
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        m_window.sendTouch(TouchPhase::Moved, id,
                           {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, now());
    }
    m_window.sendTouch(TouchPhase::Ended, id, to, now());
    settle();
    return taken;
}

bool TestDriver::drag(Point from, Point to, int steps, double seconds) {
    const std::int64_t id = m_nextTouch++;
    const bool taken = m_window.sendTouch(TouchPhase::Began, id, from, now());
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before each Moved event, so every move carries a later timestamp and the
        // whole `seconds` has passed by the time of Ended.
        m_window.runLoop().advance(seconds / steps);
        const double t = static_cast<double>(i) / steps;
        m_window.sendTouch(TouchPhase::Moved, id,
                           {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, now());
    }
    m_window.sendTouch(TouchPhase::Ended, id, to, now());
    settle();
    return taken;
}

bool TestDriver::type(const std::string& text) {
    const bool typed = m_keyboard.type(text);
    settle();
    return typed;
}

View* TestDriver::findFrontMost(const std::function<bool(const View&)>& matches) const {
    std::vector<const View*> views;
    collect(m_window, views);
    // Reverse order puts the front-most view first.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (matches(**it) && visibleInTree(**it)) {
            // collect() stores const pointers; callers get a mutable view of the window's own
            // tree.
            return const_cast<View*>(*it);
        }
    }
    return nullptr;
}

View* TestDriver::findText(const std::string& text) const {
    return findFrontMost([&text](const View& view) { return view.text() == text; });
}

View* TestDriver::findIdentified(const std::string& identifier) const {
    // An empty identifier finds nothing instead of matching every view that has no identifier.
    if (identifier.empty()) {
        return nullptr;
    }
    return findFrontMost([&identifier](const View& view) { return view.accessibilityIdentifier() == identifier; });
}

std::vector<std::string> TestDriver::texts() const {
    std::vector<const View*> views;
    collect(m_window, views);
    std::vector<std::string> result;
    for (const View* v : views) {
        // Views whose text is empty are left out; the order stays back to front.
        if (std::string t = v->text(); !t.empty()) {
            result.push_back(std::move(t));
        }
    }
    return result;
}

std::vector<ViewController*> TestDriver::presentedChain() const {
    std::vector<ViewController*> chain;
    // Follows each controller's presentedViewController link, starting at the root.
    for (ViewController* c = m_window.rootViewController(); c; c = c->presentedViewController()) {
        chain.push_back(c);
    }
    return chain;
}

bool TestDriver::writePng(const std::string& path, double scale) {
    // Settling first means that pending timers and layout are reflected in the image.
    settle();
    return ViewRenderer::writePng(m_window, path, scale);
}

}  // namespace oskit::ui
