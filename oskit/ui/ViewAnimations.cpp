/*
 * Keeps the animations running on one view, each timed by the clock of the run loop it was added
 * under. Adding posts an end timer on that loop; when it fires, finish either drops the entry or
 * holds it at its end value, then calls the completion with true. Removing or replacing an entry
 * cancels its timer and calls the completion with false. A process-wide set holds the views that
 * still have a moving (not held) animation, so anyIn can tell a window to redraw every frame.
 * value() works out what the newest animation of a property shows at the loop's current time.
 */
#include "oskit/ui/ViewAnimations.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "oskit/ui/View.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

// Null means new animations of views in no window are timed by RunLoop::main.
RunLoop* g_fallbackLoop = nullptr;

// Views with running animations, so a window can tell whether it must be drawn every frame.
std::unordered_set<const View*>& animatingViews() {
    static std::unordered_set<const View*> views;
    return views;
}

}  // namespace

void ViewAnimations::setFallbackLoop(RunLoop* loop) {
    g_fallbackLoop = loop;
}

RunLoop* ViewAnimations::fallbackLoop() {
    return g_fallbackLoop;
}

// Scans the animating views of every window; only the view's own hidden flag is tested.
bool ViewAnimations::anyIn(const Window& window) {
    for (const View* view : animatingViews()) {
        if (view->window() == &window && !view->isHidden()) {
            return true;
        }
    }
    return false;
}

// The end timers' blocks capture this, so each one is cancelled before the object goes.
ViewAnimations::~ViewAnimations() {
    for (Running& r : m_running) {
        cancelTimer(r);
    }
    animatingViews().erase(&m_view);
}

void ViewAnimations::cancelTimer(Running& r) {
    // A zero timer means there is none: the end is infinite or the timer already fired.
    if (r.timer && !r.loopAlive.expired()) {
        r.loop->cancel(r.timer);
    }
    r.timer = 0;
}

RunLoop& ViewAnimations::loop() const {
    if (Window* w = m_view.window()) {
        return w->runLoop();
    }
    return g_fallbackLoop ? *g_fallbackLoop : RunLoop::main();
}

void ViewAnimations::add(const std::string& key, Animation animation, bool blocksInteraction) {
    // A replaced animation's completion runs with false before its successor is added.
    remove(key, false);
    Running r;
    r.key = key;
    r.loop = &loop();
    r.loopAlive = r.loop->lifetime();
    r.addedAt = r.loop->clock().now();
    r.blocksInteraction = blocksInteraction;
    r.serial = m_nextSerial++;
    // With delay 0.5 and an active duration of 2, the end timer fires after 2.5 seconds. A
    // repeat-forever animation has an infinite end, gets no timer and runs until it is removed.
    const double end = animation.delay + animation.activeDuration();
    r.animation = std::move(animation);
    if (std::isfinite(end)) {
        const std::uint64_t serial = r.serial;
        r.timer = r.loop->postDelayed(std::max(end, 0.0), [this, key, serial] { finish(key, serial); });
    }
    m_running.push_back(std::move(r));
    updateMoving();
    m_view.setNeedsDisplay();
}

void ViewAnimations::updateMoving() {
    // Held entries show a fixed value, so a view whose animations have all ended stops forcing
    // redraws.
    if (std::any_of(m_running.begin(), m_running.end(), [](const Running& r) { return !r.held; })) {
        animatingViews().insert(&m_view);
    } else {
        animatingViews().erase(&m_view);
    }
}

void ViewAnimations::finish(const std::string& key, std::uint64_t serial) {
    auto it = std::find_if(m_running.begin(), m_running.end(),
                           [&](const Running& r) { return r.key == key && r.serial == serial; });
    if (it == m_running.end()) {
        return;
    }
    // The timer has fired, so a later remove must not cancel it.
    it->timer = 0;
    // The completion is taken out before the entry is erased or held, so a held entry never runs
    // it twice. It is called last because it may add or remove animations and invalidate it.
    auto completion = std::move(it->animation.completion);
    it->animation.completion = nullptr;
    if (it->animation.removedOnCompletion) {
        m_running.erase(it);
    } else {
        it->held = true;
    }
    m_view.setNeedsDisplay();
    updateMoving();
    if (completion) {
        completion(true);
    }
}

void ViewAnimations::remove(const std::string& key, bool finished) {
    auto it =
        std::find_if(m_running.begin(), m_running.end(), [&](const Running& r) { return r.key == key; });
    if (it == m_running.end()) {
        return;
    }
    cancelTimer(*it);
    // The completion is moved out before erase destroys it. It is called after the list is
    // consistent, since it may start new animations.
    auto completion = std::move(it->animation.completion);
    m_running.erase(it);
    updateMoving();
    m_view.setNeedsDisplay();
    if (completion) {
        completion(finished);
    }
}

void ViewAnimations::removeAll() {
    while (!m_running.empty()) {
        // Removes by the front key until the list is empty; any animation a completion adds during
        // this is removed too.
        remove(m_running.front().key, false);
    }
}

const Animation* ViewAnimations::find(const std::string& key) const {
    for (const Running& r : m_running) {
        if (r.key == key) {
            return &r.animation;
        }
    }
    return nullptr;
}

std::vector<std::string> ViewAnimations::keys() const {
    std::vector<std::string> out;
    for (const Running& r : m_running) {
        out.push_back(r.key);
    }
    return out;
}

std::optional<AnimationValue> ViewAnimations::value(AnimatedProperty property) const {
    // Goes from newest to oldest, so the latest animation added for a property wins.
    for (auto it = m_running.rbegin(); it != m_running.rend(); ++it) {
        if (it->animation.property != property) {
            continue;
        }
        if (it->loopAlive.expired()) {
            continue;  // its clock is gone with its loop: nothing moves it any more
        }
        const double elapsed = it->loop->clock().now() - it->addedAt;
        const Animation& a = it->animation;
        // With fillsBackwards, the from value shows during the delay instead of the view's own
        // value.
        if (elapsed < a.delay && !a.fillsBackwards) {
            continue;  // not started: the view's own value shows
        }
        // A held animation keeps its final value: with delay 0.2 and duration 1 it shows
        // valueAt(1.2).
        if (a.isFinishedAt(elapsed) && !a.removedOnCompletion) {
            return a.valueAt(a.delay + a.activeDuration());
        }
        return a.valueAt(elapsed);
    }
    return std::nullopt;
}

bool ViewAnimations::blocksInteraction() const {
    return std::any_of(m_running.begin(), m_running.end(),
                       [](const Running& r) { return r.blocksInteraction && !r.held; });
}

}  // namespace oskit::ui
