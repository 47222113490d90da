/*
 * Tracks whether the window's keyboard is shown, driven by changes of first responder, and posts
 * will and did show, hide and frame-change notifications with begin and end frames to observers
 * registered for each notification. Text and keys reach the first responder only when it is a
 * TextInputClient. A client's inputView is added at the window's bottom in place of the keyboard,
 * and its height then stands for the keyboard's. An optional activation handler hears each show
 * and hide.
 */
#include "oskit/ui/Keyboard.h"

#include <SDL_keycode.h>

#include <vector>

#include "oskit/ui/View.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

Keyboard::ObserverId Keyboard::addObserver(KeyboardNotification name, Observer observer) {
    // Ids start at 1 and only grow, so the id of a removed observer is not handed out again.
    const ObserverId id = m_nextId++;
    m_observers.emplace(id, std::make_pair(name, std::move(observer)));
    return id;
}

void Keyboard::removeObserver(ObserverId id) {
    m_observers.erase(id);
}

double Keyboard::shownHeight() const {
    return m_inputView ? m_inputView->bounds().size.height : m_height;
}

Rect Keyboard::shownFrame() const {
    const Size size = m_window.bounds().size;
    // A shown keyboard sits against the window's bottom: in a 400x800 window with height 300 it
    // spans y 500 to 800.
    return Rect(0, size.height - shownHeight(), size.width, shownHeight());
}

Rect Keyboard::hiddenFrame() const {
    const Size size = m_window.bounds().size;
    return Rect(0, size.height, size.width, shownHeight());
}

void Keyboard::installInputView() {
    TextInputClient* c = client();
    std::shared_ptr<View> wanted = c ? c->inputView() : nullptr;
    // When the client wants the same input view, or none as before, the view is not removed and
    // added again.
    if (wanted == m_inputView) {
        return;
    }
    removeInputView();
    m_inputView = std::move(wanted);
    if (m_inputView) {
        const Size size = m_window.bounds().size;
        const double height = m_inputView->bounds().size.height;
        m_inputView->setFrame(Rect(0, size.height - height, size.width, height));
        m_window.addSubview(m_inputView);
    }
}

void Keyboard::removeInputView() {
    if (m_inputView) {
        m_inputView->removeFromSuperview();
        m_inputView.reset();
    }
}

void Keyboard::reloadInputViews() {
    if (!m_visible || !client()) {
        return;
    }
    // The frame from before the swap is the begin frame, so observers see the move from the old
    // height to the new one.
    const Rect begin = m_frame;
    installInputView();
    const KeyboardFrameChange change{begin, shownFrame()};
    m_frame = change.end;
    post(KeyboardNotification::WillChangeFrame, change);
    post(KeyboardNotification::WillShow, change);
    post(KeyboardNotification::DidShow, change);
    post(KeyboardNotification::DidChangeFrame, change);
}

Rect Keyboard::frame() const {
    return m_visible ? m_frame : hiddenFrame();
}

TextInputClient* Keyboard::client() const {
    return dynamic_cast<TextInputClient*>(m_window.firstResponder());
}

void Keyboard::post(KeyboardNotification name, const KeyboardFrameChange& change) {
    // Ids are collected first and each is looked up again before its call, so an observer may add
    // or remove observers, itself included, without breaking the loop; a removed one is skipped.
    std::vector<ObserverId> ids;
    for (const auto& [id, entry] : m_observers) {
        if (entry.first == name) {
            ids.push_back(id);
        }
    }
    for (ObserverId id : ids) {
        auto it = m_observers.find(id);
        if (it != m_observers.end()) {
            // The observer is copied out so the call is not broken if the observer removes itself
            // from the map.
            Observer observer = it->second.second;
            observer(change);
        }
    }
}

void Keyboard::firstResponderChanged() {
    const bool wanted = client() != nullptr;
    if (wanted && m_visible) {
        // Another editor took over: it may bring another input view.
        if (client()->inputView() != m_inputView) {
            reloadInputViews();
        }
        return;
    }
    // Here both are false: there is no client and the keyboard is already hidden.
    if (wanted == m_visible) {
        return;
    }
    KeyboardFrameChange change;
    if (wanted) {
        installInputView();
        change = {hiddenFrame(), shownFrame()};
        post(KeyboardNotification::WillChangeFrame, change);
        post(KeyboardNotification::WillShow, change);
        // Visibility flips between the will and did notifications, so will-observers still see the
        // old state through isVisible and frame.
        m_visible = true;
        m_frame = change.end;
        if (m_activation) {
            m_activation(true);
        }
        post(KeyboardNotification::DidShow, change);
        post(KeyboardNotification::DidChangeFrame, change);
    } else {
        change = {m_frame, hiddenFrame()};
        post(KeyboardNotification::WillChangeFrame, change);
        post(KeyboardNotification::WillHide, change);
        m_visible = false;
        removeInputView();
        if (m_activation) {
            m_activation(false);
        }
        post(KeyboardNotification::DidHide, change);
        post(KeyboardNotification::DidChangeFrame, change);
    }
}

void Keyboard::changeFrame(const Rect& end) {
    const KeyboardFrameChange change{frame(), end};
    post(KeyboardNotification::WillChangeFrame, change);
    m_frame = end;
    // The end frame's height becomes the keyboard's own height, used for later show and hide
    // frames while no input view is in place.
    m_height = end.size.height;
    post(KeyboardNotification::DidChangeFrame, change);
}

bool Keyboard::handleTextInput(const TextInputEvent& event) {
    if (event.kind == TextInputEvent::Kind::Commit) {
        return insertText(event.text);
    }
    return setMarkedText(event.text, event.cursor);
}

bool Keyboard::handleKey(const KeyEvent& event) {
    TextInputClient* c = client();
    if (!c || !event.pressed) {
        // Key releases are not passed on, but they still count as taken while there is a client.
        return c != nullptr;
    }
    // While the input method composes, it owns the editing keys.
    if (c->hasMarkedText()) {
        return true;
    }
    switch (event.keyCode) {
        case SDLK_BACKSPACE:
            c->deleteBackward();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            c->returnPressed();
            return true;
        default:
            // Keys the client does not use are still kept from the game while text is being edited.
            c->keyPressed(event.keyCode, event.modifiers);
            return true;
    }
}

bool Keyboard::insertText(const std::string& text) {
    TextInputClient* c = client();
    if (c) {
        c->insertText(text);
    }
    return c != nullptr;
}

bool Keyboard::setMarkedText(const std::string& text, int cursor) {
    TextInputClient* c = client();
    if (c) {
        c->setMarkedText(text, cursor);
    }
    return c != nullptr;
}

bool Keyboard::deleteBackward() {
    TextInputClient* c = client();
    if (c) {
        c->deleteBackward();
    }
    return c != nullptr;
}

bool Keyboard::pressReturn() {
    TextInputClient* c = client();
    // Unlike the other entry points, this reports whether the client used the return key, not just
    // whether a client exists.
    return c && c->returnPressed();
}

}  // namespace oskit::ui
