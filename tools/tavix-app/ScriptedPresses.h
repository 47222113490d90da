#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/Geometry.h"

namespace oskit {
class Application;
}  // namespace oskit

namespace oskit::ui {
class View;
class Window;
}  // namespace oskit::ui

namespace tavix::app {

// Presses buttons by their text, in order, each once it is on screen, as a finger would: how a
// headless run reaches a screen (the login window's agreement page, say) for its screenshot.
// A press "@X,Y" touches that point (in points) as the window's finger would, once no screen moves:
// the screens over the game take it first, the game the rest (its own buttons); "@S" waits S
// seconds before the next press.
class ScriptedPresses {
public:
    struct Step {
        std::string text;                     // a button's text; empty for a point or a pause
        std::optional<oskit::ui::Point> point;
        double pauseSeconds = 0;
    };
    // What a press argument asks for; nothing for an "@..." that is no point and no pause.
    static std::optional<Step> parse(const std::string& press);

    explicit ScriptedPresses(const std::vector<std::string>& presses);

    // Starts looking on the app's run loop, where its screens live.
    void start(oskit::Application& app);
    bool done() const { return m_next >= m_steps.size(); }

private:
    void look(oskit::Application& app);
    void pressed(const std::string& what);
    // Where to press the view showing `text` in `view`'s tree, if a finger can reach it there.
    static std::optional<oskit::ui::Point> pressPoint(oskit::ui::Window& window, oskit::ui::View& view,
                                                      const std::string& text);

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    std::optional<double> m_pauseEnd;  // by the loop's clock, while a pause runs
    std::int64_t m_touch = 1;
    int m_shownLooks = 0;  // looks in a row that found the next button
    oskit::LoopTimer m_timer;
};

}  // namespace tavix::app
