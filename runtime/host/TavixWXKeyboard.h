#pragma once

#include <memory>
#include <string>

#include "oskit/text/Font.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/TextView.h"
#include "runtime/host/KeyboardObservation.h"
#include "runtime/host/TextInputConfig.h"

namespace oskit::ui {
class Button;
}

namespace tavix {

class TextInput;

// The keyboard bar: a white bar docked on top of the keyboard holding a one-line field, or a text
// view that grows up to a few lines beside a confirm button. It reports to "wxnotify": (1, the
// keyboard's top) once per show, (2, text) on each change, (3, text) on confirm, (4, text) when
// input is complete. Frames are in the coordinates of the window it is shown in.
class TavixWXKeyboard final : public oskit::ui::View,
                              private oskit::ui::TextFieldDelegate,
                              private oskit::ui::TextViewDelegate {
public:
    TavixWXKeyboard();
    ~TavixWXKeyboard() override;

    // 0 becomes 10.
    void setTopOrBottomEdge(double edge);
    // Below 1 becomes 3.
    void setMaxLine(int lines);
    void setFont(const oskit::text::Font& font) { m_font = font; }
    // Sizes the bar for one line at the bottom of the screen and makes its views.
    void beginUpdateUI(TextInput* textInput);

    void show(const TextInputConfig& config);
    // Replaces the text (cut to the maximum length) without a callback.
    void setText(const std::string& text);
    // Takes the bar off the screen; a field that had the keys reports completion as it lets go.
    void removeFromScreen();
    void forgetTextInput() { m_textInput = nullptr; }

    bool isMultiline() const { return m_multiline; }
    const std::string& lastText() const { return m_text; }
    double keyboardY() const { return m_keyboardY; }
    oskit::ui::TextField& textField() const { return *m_textField; }
    oskit::ui::TextView& textView() const { return *m_textView; }
    oskit::ui::Button& sendButton() const { return *m_sendButton; }
    // The return key's label for the confirm type ("done", "next", "search", "go", "send").
    const std::string& returnKeyLabel() const { return m_returnKey; }

protected:
    void didMoveToWindow() override;

private:
    // --- field and view delegates
    bool textFieldShouldReturn(oskit::ui::TextField& field) override;
    void textFieldDidEndEditing(oskit::ui::TextField& field) override;
    void textViewDidChange(oskit::ui::TextView& view) override;

    void fieldChanged(oskit::ui::Control&);
    void onButtonSend(oskit::ui::Control&);
    void keyboardHandleNotify(const oskit::ui::KeyboardFrameChange& change);
    void updateViewPosWithKeyboardY(double keyboardY);
    void fitToWidth(double width);
    void resizeTextField();
    void resizeTextView();
    oskit::ui::Size screenSize() const;
    double fontLineHeight() const;
    int limit() const { return m_maxLength > 0 ? m_maxLength : -1; }

    TextInput* m_textInput = nullptr;
    double m_keyboardY = 0;
    bool m_showEventSend = false;
    bool m_multiline = false;
    bool m_confirmHold = false;
    int m_maxLength = -1;
    std::string m_text;
    int m_maxLine = 3;
    double m_topOrBottomEdge = 8;
    oskit::text::Font m_font = oskit::text::Font::system(18);
    std::shared_ptr<oskit::ui::TextView> m_textView;
    std::shared_ptr<oskit::ui::TextField> m_textField;
    std::shared_ptr<oskit::ui::Button> m_sendButton;
    std::shared_ptr<oskit::ui::View> m_line;
    double m_btnH = 0;
    std::string m_returnKey = "done";
    // Set while show swaps the field and the view, and while the bar leaves the screen: a field
    // that lets go of the keys then is not the user completing input.
    bool m_switching = false;
    bool m_removing = false;
    KeyboardObservation m_keyboard;
};

}  // namespace tavix
