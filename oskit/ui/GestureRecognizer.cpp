/*
 * Tap and pan recognition on top of a base recognizer that keeps the state, the last touch
 * location in window coordinates, and the actions called on state changes. Subclasses get
 * touchesBegan, touchesMoved and touchesEnded in order, note the first touch's location, and move
 * the state with setState, which is what fires the actions. A tap counts lifts within a short slop
 * and interval until the required count is reached; a pan waits for the finger to travel past the
 * same slop, then reports Began, Changed and Ended, keeping recent samples for its velocity.
 */
#include "oskit/ui/GestureRecognizer.h"

#include <cmath>

namespace oskit::ui {

namespace {
// How far a tap's finger may wander, and how long the pause between taps of a multiple tap may be.
constexpr double kTapSlop = 10;
// Seconds between one tap's lift and the next touch going down; timestamps are compared in
// touchesBegan.
constexpr double kTapInterval = 0.35;
}  // namespace

GestureRecognizer::GestureRecognizer(Action action) {
    // An empty action is not stored, so setState never calls an empty function.
    if (action) {
        m_actions.push_back(std::move(action));
    }
}

Point GestureRecognizer::locationIn(const View* view) const {
    // m_location is in window coordinates; a null view returns it unconverted.
    return view ? view->convertPointFrom(m_location, nullptr) : m_location;
}

void GestureRecognizer::reset() {
    m_state = State::Possible;
}

void GestureRecognizer::setState(State state) {
    m_state = state;
    if (state == State::Ended || state == State::Began || state == State::Changed ||
        state == State::Cancelled) {
        // Iterates over a copy, so an action that calls addAction on this recognizer cannot
        // invalidate the loop.
        for (const Action& action : std::vector<Action>(m_actions)) {
            action(*this);
        }
    }
}

void GestureRecognizer::noteLocation(const TouchList& touches) {
    if (!touches.empty()) {
        // Only the first touch of the list is tracked.
        m_location = touches.front()->location;
    }
}

void TapGestureRecognizer::touchesBegan(const TouchList& touches) {
    noteLocation(touches);
    // Example: the first of two required taps lifts at 1.00 and the next touch lands at 1.40; 0.40
    // > 0.35, so the count starts again from zero.
    if (m_taps > 0 && !touches.empty() && touches.front()->timestamp - m_lastUp > kTapInterval) {
        m_taps = 0;
    }
}

void TapGestureRecognizer::touchesMoved(const TouchList& touches) {
    noteLocation(touches);
    for (const ViewTouch* touch : touches) {
        if (std::hypot(touch->location.x - touch->startLocation.x,
                       touch->location.y - touch->startLocation.y) > kTapSlop) {
            // Any touch straying more than 10 points from where it started fails the tap;
            // touchesEnded then returns early because the state is no longer Possible.
            setState(State::Failed);
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchList& touches) {
    noteLocation(touches);
    if (state() != State::Possible || touches.empty()) {
        return;
    }
    m_lastUp = touches.front()->timestamp;
    // With two taps required, the first lift leaves m_taps at 1 and the state Possible; the second
    // reaches 2, clears the count and ends.
    if (++m_taps >= m_tapsRequired) {
        m_taps = 0;
        setState(State::Ended);
    }
}

void TapGestureRecognizer::reset() {
    // Between the taps of a multiple tap the state is still Possible, so the count survives; after
    // Ended or Failed it is cleared.
    if (state() != State::Possible) {
        m_taps = 0;
    }
    GestureRecognizer::reset();
}

Point PanGestureRecognizer::translationIn(const View* view) const {
    const Point origin = view ? view->convertPointFrom(m_origin, nullptr) : m_origin;
    const Point now = locationIn(view);
    return {now.x - origin.x, now.y - origin.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    const Point now = locationIn(view);
    const Point origin{now.x - translation.x, now.y - translation.y};
    // Stores the origin in window coordinates: with the finger at window (100, 50),
    // setTranslation({0, 0}, nullptr) makes (100, 50) the new zero.
    m_origin = view ? view->convertPoint(origin, nullptr) : origin;
}

void PanGestureRecognizer::addSample(const TouchList& touches) {
    if (touches.empty()) {
        return;
    }
    const double now = touches.front()->timestamp;
    m_samples.push_back({now, touches.front()->location});
    // Keep what the velocity needs: the last tenth of a second and the sample before it.
    while (m_samples.size() > 2 && now - m_samples[1].time > 0.1) {
        m_samples.erase(m_samples.begin());
    }
}

Point PanGestureRecognizer::velocity() const {
    if (m_samples.size() < 2) {
        return {};
    }
    const Sample& last = m_samples.back();
    // Takes the oldest sample between 0.1 ms and 0.15 s before the last, averaging over the
    // longest span the window allows; no such sample gives zero velocity.
    for (const Sample& s : m_samples) {
        const double dt = last.time - s.time;
        if (dt > 1e-4 && dt <= 0.15) {
            return {(last.location.x - s.location.x) / dt, (last.location.y - s.location.y) / dt};
        }
    }
    return {};
}

void PanGestureRecognizer::touchesBegan(const TouchList& touches) {
    noteLocation(touches);
    // The translation is measured from where this touch went down.
    m_origin = locationIn(nullptr);
    m_samples.clear();
    addSample(touches);
}

void PanGestureRecognizer::touchesMoved(const TouchList& touches) {
    noteLocation(touches);
    addSample(touches);
    if (state() == State::Possible) {
        const Point moved = translationIn(nullptr);
        if (std::hypot(moved.x, moved.y) > kTapSlop) {
            // The optional shouldBegin callback can veto the pan here, once and only at the moment
            // the slop is passed.
            setState(m_shouldBegin && !m_shouldBegin(*this) ? State::Failed : State::Began);
        }
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchList& touches) {
    noteLocation(touches);
    addSample(touches);
    // A finger that lifts without passing the slop fails the pan, so a plain tap never reports
    // Ended.
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

}  // namespace oskit::ui
