#pragma once

#include <functional>
#include <string>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/Button.h"

namespace oskit::ui {

// A button that counts down (an SMS-code button): start(n) disables it and shows the running
// title once a second ("剩余%d秒" style: "%d" stands for the seconds left) until it reaches 0, then
// shows the finished title and takes taps again. Ticks run on its window's run loop.
class CountDownButton : public Button {
public:
    using Button::Button;
    void setRunningTitleFormat(std::string format) { m_format = std::move(format); }
    void setFinishedTitle(std::string title) { m_finishedTitle = std::move(title); }
    void start(int seconds);
    // Stops counting and shows `title` (the finished title when empty).
    void stop(const std::string& title = {});
    bool isCounting() const { return m_timer.active(); }
    int secondsLeft() const { return m_left; }
    // Each second with the seconds left (0 at the end).
    std::function<void(int secondsLeft)> onTick;

private:
    void tick();
    std::string runningTitle() const;

    std::string m_format = "剩余%d秒";
    std::string m_finishedTitle = "重新获取";
    int m_left = 0;
    // The window's loop can end before the button (a test's loop, a view kept after its window).
    LoopTimer m_timer;
};

}  // namespace oskit::ui
