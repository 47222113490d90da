#pragma once

#include <string>

#include "oskit/ui/Keyboard.h"

namespace oskit::ui {

// A phone keyboard for headless runs: gives the window's keyboard a height (so observers see it
// slide in over the bottom of the window) and types into the first responder.
class SimulatedKeyboard {
public:
    explicit SimulatedKeyboard(Keyboard& keyboard, double height = 216);
    ~SimulatedKeyboard();
    SimulatedKeyboard(const SimulatedKeyboard&) = delete;
    SimulatedKeyboard& operator=(const SimulatedKeyboard&) = delete;

    // Types `text` one character at a time, as key presses do. Returns false when no text input
    // has the focus.
    bool type(const std::string& text);
    // The input method composes `text` (marked); cursor in UTF-16 units, -1 for the end.
    bool compose(const std::string& text, int cursor = -1);
    // The input method commits `text` in place of the composition.
    bool commit(const std::string& text);
    bool backspace();
    bool pressReturn();
    // The keyboard changes height while shown (another layout, a suggestion bar).
    void changeHeight(double height);

private:
    Keyboard& m_keyboard;
    double m_previousHeight;
};

}  // namespace oskit::ui
