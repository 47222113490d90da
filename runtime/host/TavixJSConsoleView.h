#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "oskit/ui/View.h"
#include "runtime/core/NotificationHub.h"

namespace oskit::ui {
class Label;
}

namespace tavix {

// A console view a host can give the runtime ("jsConsole.view"): it lists the script console's
// entries ("TavixJSConsoleEvent", "addLog") as lines, newest at the bottom, over a dark veil.
// Entries are the runtime's JSON {"type", "args", "stack"}; what a game logs is bounded here.
class TavixJSConsoleView : public oskit::ui::View {
public:
    static constexpr size_t kMostLines = 300;
    static constexpr size_t kMostLineLength = 2000;

    TavixJSConsoleView();
    ~TavixJSConsoleView() override;

    // One console entry's JSON text, as the runtime sends it.
    void addLog(const std::string& entryJson);
    // The lines shown, oldest first.
    const std::deque<std::string>& lines() const { return m_lines; }
    // The line an entry shows: "type: arguments" (texts as they are, anything else as JSON).
    static std::string lineOf(const std::string& entryJson);

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<oskit::ui::Label> m_label;
    std::deque<std::string> m_lines;
    ScopedObserver m_observer;
};

}  // namespace tavix
