#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/SimulatedKeyboard.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

class ViewController;

// Drives a window the way a person would, for headless tests of screens built from views: taps,
// typing on a simulated keyboard, and what is on screen (frames, texts, the presented chain, a
// PNG). Each action ends by running the window's run loop until it is idle.
class TestDriver {
public:
    explicit TestDriver(Window& window);

    Window& window() const { return m_window; }
    SimulatedKeyboard& keyboard() { return m_keyboard; }

    // A touch down and up at a window point; returns whether the view layer took it.
    bool tap(Point location);
    // At the middle of the part of `view` that is inside the window.
    bool tap(const View& view);
    // On the first visible view that shows exactly `text`; false when there is none.
    bool tapText(const std::string& text);
    // Moves a finger from `from` to `to` in `steps` moves, all at one moment.
    bool drag(Point from, Point to, int steps = 4);
    // The same spread over `seconds` of virtual time (the clock advances between moves), so the
    // finger has a speed when it lifts: a flick.
    bool drag(Point from, Point to, int steps, double seconds);
    // Lets `seconds` of virtual time pass (timers and animations run), then lays the window out.
    void advance(double seconds);
    bool type(const std::string& text);

    // The visible view that shows exactly `text` (front-most first), or null.
    View* findText(const std::string& text) const;
    // The visible view with this accessibility identifier (front-most first), or null.
    View* findIdentified(const std::string& identifier) const;
    // Every text on screen (labels, buttons, fields), back to front.
    std::vector<std::string> texts() const;
    Rect frameOf(const View& view) const { return view.frameInWindow(); }
    // The root controller and the ones presented on it, in order.
    std::vector<ViewController*> presentedChain() const;

    // Runs the run loop until idle and lays the window out (as the end of a turn of UIKit's loop does).
    void settle();
    bool writePng(const std::string& path, double scale = 2.0);

private:
    double now() const;
    View* findFrontMost(const std::function<bool(const View&)>& matches) const;

    Window& m_window;
    SimulatedKeyboard m_keyboard;
    std::int64_t m_nextTouch = 1000;
};

}  // namespace oskit::ui
