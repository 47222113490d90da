#pragma once

#include "oskit/ui/TextEditingView.h"

namespace oskit::ui {

class TextView;

// UITextViewDelegate; every question is answered yes unless overridden.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool shouldChangeText(TextView&, TextRange range, const std::string& replacement) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

// A multi-line text input (UITextView): text wraps at the width, return inserts a line break.
class TextView : public TextEditingView {
public:
    explicit TextView(Rect frame = {});

    TextViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }
    bool returnPressed() override;
    // A text view that is not editable shows its text but never starts editing (taps, focus);
    // switching editing off while editing ends it.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

protected:
    bool multiline() const override { return true; }
    bool shouldBeginEditing() override {
        return m_editable && (!m_delegate || m_delegate->textViewShouldBeginEditing(*this));
    }
    void didBeginEditing() override;
    bool shouldEndEditing() override { return !m_delegate || m_delegate->textViewShouldEndEditing(*this); }
    void didEndEditing() override;
    bool shouldChangeText(TextRange range, const std::string& replacement) override {
        return !m_delegate || m_delegate->shouldChangeText(*this, range, replacement);
    }
    void textDidChange() override;

private:
    TextViewDelegate* m_delegate = nullptr;
    bool m_editable = true;
};

}  // namespace oskit::ui
