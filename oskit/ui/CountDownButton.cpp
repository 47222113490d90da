/*
 * Runs a countdown on a timer that calls tick, which lowers the seconds left and redraws the
 * running title. When the count reaches 0, tick calls stop, which restores the title and enables
 * the button again. The titles are set for the disabled state and the normal state alike.
 */
#include "oskit/ui/CountDownButton.h"

#include "oskit/ui/ViewAnimations.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

std::string CountDownButton::runningTitle() const {
    // "%d" is replaced as text: the format never goes to printf.
    std::string title = m_format;
    const std::size_t at = title.find("%d");
    if (at != std::string::npos) {
        title.replace(at, 2, std::to_string(m_left));
    }
    return title;
}

void CountDownButton::start(int seconds) {
    // Cancels any running count but keeps the current title; a non-positive count leaves the
    // button enabled with that title.
    stop(currentTitle());
    if (seconds <= 0) {
        return;
    }
    m_left = seconds;
    Window* w = window();
    RunLoop* fallback = ViewAnimations::fallbackLoop();
    // Prefers the window's loop, then the animation fallback loop, then the main loop.
    RunLoop& loop = w ? w->runLoop() : (fallback ? *fallback : RunLoop::main());
    setEnabled(false);
    setTitle(runningTitle(), Disabled);
    setTitle(runningTitle());
    m_timer.addTimer(loop, 1.0, [this] { tick(); });
}

void CountDownButton::tick() {
    --m_left;
    if (m_left <= 0) {
        // An empty title makes stop show the finished title; onTick then receives 0.
        stop();
    } else {
        setTitle(runningTitle(), Disabled);
        setTitle(runningTitle());
    }
    if (onTick) {
        onTick(m_left);
    }
}

void CountDownButton::stop(const std::string& title) {
    m_timer.cancel();
    m_left = 0;
    const std::string shown = title.empty() ? m_finishedTitle : title;
    setTitle(shown, Disabled);
    setTitle(shown);
    setEnabled(true);
}

}  // namespace oskit::ui
