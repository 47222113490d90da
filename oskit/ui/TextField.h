#pragma once

#include "oskit/ui/TextEditingView.h"

namespace oskit::ui {

class TextField;

// UITextFieldDelegate; every question is answered yes unless overridden.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool shouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, RoundedRect };

// A one-line text input (UITextField). Return asks the delegate, sends EditingDidEndOnExit, and
// ends editing when something listens for that event (as UIKit does).
class TextField : public TextEditingView {
public:
    explicit TextField(Rect frame = {});

    TextFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    void setBorderStyle(TextBorderStyle style);
    TextBorderStyle borderStyle() const { return m_border; }

    bool returnPressed() override;

protected:
    bool shouldBeginEditing() override {
        return !m_delegate || m_delegate->textFieldShouldBeginEditing(*this);
    }
    void didBeginEditing() override;
    bool shouldEndEditing() override { return !m_delegate || m_delegate->textFieldShouldEndEditing(*this); }
    void didEndEditing() override;
    bool shouldChangeText(TextRange range, const std::string& replacement) override {
        return !m_delegate || m_delegate->shouldChangeCharacters(*this, range, replacement);
    }

private:
    TextFieldDelegate* m_delegate = nullptr;
    TextBorderStyle m_border = TextBorderStyle::None;
};

}  // namespace oskit::ui
