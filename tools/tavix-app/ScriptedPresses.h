#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/Geometry.h"

namespace oskit::ui {
class View;
class Window;
}  // namespace oskit::ui

namespace tavix::app {

// Presses buttons by their text, in order, each once it is on screen, as a finger would: how a
// headless run reaches a screen (the login window's agreement page, say) for its screenshot.
class ScriptedPresses {
public:
    explicit ScriptedPresses(std::vector<std::string> texts) : m_texts(std::move(texts)) {}

    // Starts looking on `loop`, where the app's windows live.
    void start(oskit::RunLoop& loop);
    bool done() const { return m_next >= m_texts.size(); }

private:
    void look(oskit::RunLoop& loop);
    // Where to press the view showing `text` in `view`'s tree, if a finger can reach it there.
    static std::optional<oskit::ui::Point> pressPoint(oskit::ui::Window& window, oskit::ui::View& view,
                                                      const std::string& text);

    std::vector<std::string> m_texts;
    std::size_t m_next = 0;
    std::int64_t m_touch = 1;
    int m_shownLooks = 0;  // looks in a row that found the next button
    oskit::LoopTimer m_timer;
};

}  // namespace tavix::app
