#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <typeindex>
#include <vector>

#include "oskit/ui/View.h"

namespace oskit::ui {

// Bit sets of control events (UIControlEvents).
enum ControlEvent : std::uint32_t {
    TouchDown = 1u << 0,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
};
using ControlEvents = std::uint32_t;

// Control states, a bit set too; Normal is no bit (UIControlState).
enum ControlState : std::uint32_t {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2
};

// A view that tracks a touch and sends target/action messages (UIControl). A target/action pair
// is a target object and one of its member functions; adding the same pair for the same events
// again keeps one entry, so the action runs once per event.
class Control : public View {
public:
    using View::View;

    template <class Target>
    void addTarget(Target* target, void (Target::*action)(Control&), ControlEvents events) {
        addEntry(Entry{target, ActionKey::of(action), [target, action](Control& c) { (target->*action)(c); },
                       events});
    }
    // Removes the pair from `events`; a null action removes every action of the target.
    template <class Target>
    void removeTarget(Target* target, void (Target::*action)(Control&), ControlEvents events) {
        removeEntries(target, action ? ActionKey::of(action) : ActionKey{}, action != nullptr, events);
    }
    // A closure action (UIAction); each call adds one, they are never merged.
    void addAction(std::function<void(Control&)> action, ControlEvents events);
    // How many target/action entries listen for any of `events` (tests, diagnostics).
    std::size_t actionCount(ControlEvents events) const;

    // Runs the actions for `event`, in the order added.
    void sendActions(ControlEvents event);

    bool isEnabled() const { return !(m_state & Disabled); }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_state & Highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_state & Selected; }
    void setSelected(bool selected);
    std::uint32_t state() const { return m_state; }

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

protected:
    virtual void stateChanged() { setNeedsDisplay(); }

private:
    // A member-function pointer's identity: its type and its bytes.
    struct ActionKey {
        std::type_index type = typeid(void);
        unsigned char bytes[2 * sizeof(void*)] = {};
        template <class F>
        static ActionKey of(F action) {
            static_assert(sizeof(F) <= sizeof(bytes));
            ActionKey key;
            key.type = typeid(F);
            std::memcpy(key.bytes, &action, sizeof(F));
            return key;
        }
        bool operator==(const ActionKey& o) const {
            return type == o.type && std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0;
        }
    };
    struct Entry {
        const void* target = nullptr;  // null for closures
        ActionKey key;
        std::function<void(Control&)> invoke;
        ControlEvents events = 0;
    };
    void addEntry(Entry entry);
    void removeEntries(const void* target, const ActionKey& key, bool matchKey, ControlEvents events);
    bool isTouchInside(const ViewTouch& touch) const;

    std::vector<Entry> m_entries;
    std::uint32_t m_state = Normal;
    bool m_tracking = false;
};

}  // namespace oskit::ui
