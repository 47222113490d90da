/*
 * Keeps an ordered list of entries, each tying a target/action pair or a closure to a bit set of
 * events. The touch handlers track one touch sequence: touchesBegan starts tracking, and moved,
 * ended and cancelled act only while tracking is on. Each handler updates the highlight and then
 * calls sendActions with the event it detected. The state setters call stateChanged only when a
 * bit really changes.
 */
#include "oskit/ui/Control.h"

#include <algorithm>

namespace oskit::ui {

namespace {
// A finger that strays this far outside a control still counts as inside (as UIKit's does).
constexpr double kTouchSlop = 70;
}  // namespace

// Merges into an entry with the same non-null target and key by OR-ing in the new events. Closures
// have a null target, so they never merge. Adding a pair for TouchDown and then for TouchUpInside
// leaves one entry with events 1|64 = 65.
void Control::addEntry(Entry entry) {
    for (Entry& existing : m_entries) {
        if (existing.target && existing.target == entry.target && existing.key == entry.key) {
            existing.events |= entry.events;
            return;
        }
    }
    m_entries.push_back(std::move(entry));
}

void Control::addAction(std::function<void(Control&)> action, ControlEvents events) {
    m_entries.push_back(Entry{nullptr, ActionKey{}, std::move(action), events});
}

// With matchKey false, every entry of the target matches whatever its key. Only the given bits are
// cleared, so an entry with other bits left stays in place.
void Control::removeEntries(const void* target, const ActionKey& key, bool matchKey, ControlEvents events) {
    for (Entry& entry : m_entries) {
        if (entry.target == target && (!matchKey || entry.key == key)) {
            entry.events &= ~events;
        }
    }
    // Entries left with no event bits are dropped, which keeps actionCount and the merge lookup
    // accurate.
    std::erase_if(m_entries, [](const Entry& e) { return e.events == 0; });
}

std::size_t Control::actionCount(ControlEvents events) const {
    // Counts entries sharing at least one bit with `events`, not the number of bits.
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                  [events](const Entry& e) { return e.events & events; }));
}

void Control::sendActions(ControlEvents event) {
    const ViewPtr keep = shared_from_this();  // an action may remove the control
    // The matching closures are copied out first, so an action that adds or removes entries cannot
    // invalidate the loop; an action removed during the run still runs this time.
    std::vector<std::function<void(Control&)>> toRun;
    for (const Entry& entry : m_entries) {
        if (entry.events & event) {
            toRun.push_back(entry.invoke);
        }
    }
    for (const auto& invoke : toRun) {
        invoke(*this);
    }
}

void Control::setEnabled(bool enabled) {
    // Comparing against the old bits means a repeated call, such as setHighlighted(true) on every
    // move, does not trigger stateChanged again.
    const std::uint32_t state = enabled ? (m_state & ~Disabled) : (m_state | Disabled);
    if (state != m_state) {
        m_state = state;
        stateChanged();
    }
}

void Control::setHighlighted(bool highlighted) {
    const std::uint32_t state = highlighted ? (m_state | Highlighted) : (m_state & ~Highlighted);
    if (state != m_state) {
        m_state = state;
        stateChanged();
    }
}

void Control::setSelected(bool selected) {
    const std::uint32_t state = selected ? (m_state | Selected) : (m_state & ~Selected);
    if (state != m_state) {
        m_state = state;
        stateChanged();
    }
}

bool Control::isTouchInside(const ViewTouch& touch) const {
    // A negative inset grows the bounds by kTouchSlop on each side, so a 100×44 control accepts
    // points across 240×184.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch.locationIn(*this));
}

void Control::touchesBegan(const TouchList& touches) {
    // A disabled control leaves m_tracking false, so the rest of this touch sequence is ignored
    // too.
    if (!isEnabled() || touches.empty()) {
        return;
    }
    m_tracking = true;
    setHighlighted(true);
    sendActions(TouchDown);
}

void Control::touchesMoved(const TouchList& touches) {
    if (!m_tracking || touches.empty()) {
        return;
    }
    // Only the first touch in the list decides inside or outside.
    const bool inside = isTouchInside(*touches.front());
    setHighlighted(inside);
    sendActions(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(const TouchList& touches) {
    if (!m_tracking || touches.empty()) {
        return;
    }
    m_tracking = false;
    setHighlighted(false);
    sendActions(isTouchInside(*touches.front()) ? TouchUpInside : TouchUpOutside);
}

// Needs no touches, because ending the tracking does not depend on where they are.
void Control::touchesCancelled(const TouchList&) {
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    setHighlighted(false);
    sendActions(TouchCancel);
}

}  // namespace oskit::ui
