/*
 * Drives a Keyboard for headless tests. The constructor swaps in a height and the destructor
 * restores the one it found, so the object's lifetime is how long the simulated keyboard is shown.
 * Typing, composing, deleting and return go to the keyboard, and each returns the keyboard's own
 * result.
 */
#include "oskit/ui/SimulatedKeyboard.h"

#include "oskit/text/TextLayout.h"

namespace oskit::ui {

SimulatedKeyboard::SimulatedKeyboard(Keyboard& keyboard, double height)
    : m_keyboard(keyboard), m_previousHeight(keyboard.height()) {
    m_keyboard.setHeight(height);
}

SimulatedKeyboard::~SimulatedKeyboard() {
    m_keyboard.setHeight(m_previousHeight);
}

bool SimulatedKeyboard::type(const std::string& text) {
    if (!m_keyboard.client()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The UTF-8 lead byte gives the byte length: below 0x80 it is one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four. For example, "é" (lead 0xC3) goes in as one two-byte
        // insert.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        m_keyboard.insertText(text.substr(i, length));
        i += length;
    }
    return true;
}

bool SimulatedKeyboard::compose(const std::string& text, int cursor) {
    // Any negative cursor puts the caret after the composed text, counted in UTF-16 units as
    // setMarkedText expects.
    return m_keyboard.setMarkedText(text, cursor < 0 ? static_cast<int>(text::utf16Length(text)) : cursor);
}

bool SimulatedKeyboard::commit(const std::string& text) {
    return m_keyboard.insertText(text);
}

bool SimulatedKeyboard::backspace() {
    return m_keyboard.deleteBackward();
}

bool SimulatedKeyboard::pressReturn() {
    return m_keyboard.pressReturn();
}

void SimulatedKeyboard::changeHeight(double height) {
    Rect end = m_keyboard.frame();
    // Keeps the bottom edge fixed. A frame at y 264 with height 216, changed to height 250, moves
    // to y 230.
    end.origin.y = end.origin.y + end.size.height - height;
    end.size.height = height;
    m_keyboard.changeFrame(end);
}

}  // namespace oskit::ui
