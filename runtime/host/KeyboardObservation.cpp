/*
 * Keeps keyboard observers registered on one window, which is held weakly so it is not kept alive,
 * and removes them when started on another window or stopped.
 */
#include "runtime/host/KeyboardObservation.h"

#include "oskit/ui/Window.h"

namespace tavix {

void KeyboardObservation::start(oskit::ui::Window& window,
                                std::initializer_list<oskit::ui::KeyboardNotification> names,
                                const oskit::ui::Keyboard::Observer& observer) {
    // Starting again on the same window does nothing, so observers are never registered twice; the
    // new names and observer are ignored then.
    if (this->window() == &window) {
        return;
    }
    stop();
    m_window = window.weak_from_this();
    for (oskit::ui::KeyboardNotification name : names) {
        m_ids.push_back(window.keyboard().addObserver(name, observer));
    }
}

void KeyboardObservation::stop() {
    // If the window is gone, the ids are only dropped.
    if (oskit::ui::Window* observed = window()) {
        for (oskit::ui::Keyboard::ObserverId id : m_ids) {
            observed->keyboard().removeObserver(id);
        }
    }
    m_ids.clear();
    m_window.reset();
}

oskit::ui::Window* KeyboardObservation::window() const {
    const std::shared_ptr<oskit::ui::View> window = m_window.lock();
    return window ? window->asWindow() : nullptr;
}

}  // namespace tavix
