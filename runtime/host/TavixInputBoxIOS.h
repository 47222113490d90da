#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Keyboard.h"
#include "runtime/host/KeyboardObservation.h"

namespace oskit::ui {
class View;
}

namespace tavix {

class TavixEditBox;
class TavixMultiLineEdit;
class TavixNativePlayer_ios;
class TavixSingleLineEdit;
class TextInput;

// The box editor: puts the one-line or the multi-line edit exactly over a page element's box (in
// the element's font size, colour and alignment) in the view over the game, makes it take the
// keys, and moves the game up when the keyboard would cover the edit. Ending an edit reports
// "notify" (2, the element's id).
class TavixInputBoxIOS {
public:
    // `rootView`: the view the edits go into, lying over the game's view at its origin.
    TavixInputBoxIOS(std::shared_ptr<oskit::ui::View> rootView, TextInput* textInput,
                     TavixNativePlayer_ios* player);
    ~TavixInputBoxIOS();
    TavixInputBoxIOS(const TavixInputBoxIOS&) = delete;
    TavixInputBoxIOS& operator=(const TavixInputBoxIOS&) = delete;

    // json: the element's box, text and style in script coordinates (see EditBoxRequest).
    void enterEditing(const std::string& json, int inputId, bool multiLine);
    void exitEditing();
    // The script set the value while the edit is shown; colour 0xRRGGBB.
    void setText(const std::string& text, int color);
    // json: {"y", "height"} in script coordinates.
    void updateBound(const std::string& json);
    // No more callbacks: the text input is going away.
    void forgetTextInput();

    // The edit shown now, or null.
    TavixEditBox* editing() const { return m_editing; }
    TavixSingleLineEdit& singleLineEdit() const { return *m_singleLineEdit; }
    TavixMultiLineEdit& multiLineEdit() const { return *m_multiLineEdit; }
    int inputId() const { return m_inputId; }

private:
    void keyboardWillChangeFrame(const oskit::ui::KeyboardFrameChange& change);

    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<TavixSingleLineEdit> m_singleLineEdit;
    std::shared_ptr<TavixMultiLineEdit> m_multiLineEdit;
    TextInput* m_textInput;
    TavixNativePlayer_ios* m_player;
    TavixEditBox* m_editing = nullptr;
    int m_inputId = 0;
    float m_scaleY = 1;
    KeyboardObservation m_keyboard;
};

// Where the keyboard is as the views over the game see it: `onScreen` when it has a size and its
// top lies above the bottom of the screen, `docked` when it spans the screen's width at its
// bottom (a floating or split keyboard covers nothing the game needs to avoid).
struct KeyboardPlacement {
    bool onScreen = false;
    bool docked = false;
    static KeyboardPlacement of(const oskit::ui::Rect& keyboard, const oskit::ui::Size& screen);
};

}  // namespace tavix
