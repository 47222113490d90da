#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "oskit/app/HostWindow.h"
#include "oskit/ui/Geometry.h"

namespace oskit::ui {

class View;
class Window;

// A view that takes typed text while it is the first responder (UITextInput).
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    // Replaces the marked text (or inserts at the caret) with committed text.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The input method's composition in progress; empty ends it without text.
    virtual void setMarkedText(const std::string& text, int cursor) = 0;
    virtual bool hasMarkedText() const = 0;
    // The return key; returns whether the client used it.
    virtual bool returnPressed() = 0;
    // Other keys (arrows, home, end) with their SDL_Keymod bits; returns whether the client used it.
    virtual bool keyPressed(std::int32_t keyCode, std::uint16_t modifiers) { return false; }
    // A view shown in place of the keyboard while the client edits (UIResponder's inputView), at
    // the window's bottom at its own height; null for the keyboard itself.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }
};

enum class KeyboardNotification { WillShow, DidShow, WillHide, DidHide, WillChangeFrame, DidChangeFrame };

// What keyboard observers get (UIKeyboardFrameBegin/EndUserInfoKey, window coordinates).
struct KeyboardFrameChange {
    Rect begin;
    Rect end;
    double duration = 0.25;
};

// The window's keyboard: routes text and keys to the first responder when it is a text input
// client, and tells observers where the keyboard is. On a desktop the keyboard is a physical one
// and covers nothing (height 0); SimulatedKeyboard gives it a height, as a phone's would have.
class Keyboard {
public:
    explicit Keyboard(Window& window) : m_window(window) {}
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    using ObserverId = std::uint64_t;
    using Observer = std::function<void(const KeyboardFrameChange&)>;
    ObserverId addObserver(KeyboardNotification name, Observer observer);
    void removeObserver(ObserverId id);

    // The keyboard's own height (0 on a desktop); an input view shown instead has its own.
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    // The input view on screen in place of the keyboard, or null.
    View* inputView() const { return m_inputView.get(); }
    bool isVisible() const { return m_visible; }
    // Where the keyboard is in window coordinates (below the window when hidden).
    Rect frame() const;
    // The host turns the window system's text input on and off with this.
    void setActivationHandler(std::function<void(bool)> handler) { m_activation = std::move(handler); }

    // --- input from the window system (or a simulated keyboard). Each returns whether a text
    // input client took it.
    bool handleTextInput(const TextInputEvent& event);
    bool handleKey(const KeyEvent& event);
    bool insertText(const std::string& text);
    bool setMarkedText(const std::string& text, int cursor);
    bool deleteBackward();
    bool pressReturn();
    // Moves the keyboard to `end` (a frame change, as when the keyboard's height changes).
    void changeFrame(const Rect& end);

    TextInputClient* client() const;
    // Called by the window when the first responder changed: shows or hides the keyboard.
    void firstResponderChanged();
    // The client's input view changed: the one shown is swapped, and observers hear the keyboard
    // show again at the new height (as the system does).
    void reloadInputViews();

private:
    void post(KeyboardNotification name, const KeyboardFrameChange& change);
    Rect shownFrame() const;
    Rect hiddenFrame() const;
    double shownHeight() const;
    // Puts the client's input view (if any) at the window's bottom in place of the one there was.
    void installInputView();
    void removeInputView();

    Window& m_window;
    std::map<ObserverId, std::pair<KeyboardNotification, Observer>> m_observers;
    ObserverId m_nextId = 1;
    double m_height = 0;
    bool m_visible = false;
    Rect m_frame;
    std::function<void(bool)> m_activation;
    std::shared_ptr<View> m_inputView;
};

}  // namespace oskit::ui
