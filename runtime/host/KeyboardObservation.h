#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "oskit/ui/Keyboard.h"

namespace oskit::ui {
class View;
class Window;
}  // namespace oskit::ui

namespace tavix {

// Observes the keyboard of one window while it is kept; lets go of the observers when stopped or
// destroyed, unless the window has gone first (views over the game may outlive the view layer).
class KeyboardObservation {
public:
    KeyboardObservation() = default;
    ~KeyboardObservation() { stop(); }
    KeyboardObservation(const KeyboardObservation&) = delete;
    KeyboardObservation& operator=(const KeyboardObservation&) = delete;

    // Observes `window`'s keyboard for `names` (the previous window's observers go first); nothing
    // when it observes that window already.
    void start(oskit::ui::Window& window, std::initializer_list<oskit::ui::KeyboardNotification> names,
               const oskit::ui::Keyboard::Observer& observer);
    void stop();
    // The window observed, when it is still there.
    oskit::ui::Window* window() const;

private:
    std::weak_ptr<oskit::ui::View> m_window;
    std::vector<oskit::ui::Keyboard::ObserverId> m_ids;
};

}  // namespace tavix
