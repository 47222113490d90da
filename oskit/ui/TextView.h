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

// What the return key says and does (UIReturnKeyType): a line break, or sending.
enum class ReturnKeyType { Default, Send };

// A multi-line text input (UITextView): text wraps at the width, return inserts a line break
// (which the delegate may refuse and act on, as a Send key does).
class TextView : public TextEditingView {
public:
    explicit TextView(Rect frame = {});

    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    // With this on the return key does nothing while the text is empty.
    bool enablesReturnKeyAutomatically() const { return m_enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool enables) { m_enablesReturnKeyAutomatically = enables; }
    bool isReturnKeyEnabled() const { return !m_enablesReturnKeyAutomatically || !text().empty(); }
    // The room between the view's edges and its text (4 by default).
    double textContainerInset() const { return m_inset; }
    void setTextContainerInset(double inset);
    Rect textRect() const override { return bounds().insetBy(m_inset, m_inset); }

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
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    bool m_enablesReturnKeyAutomatically = false;
    double m_inset = 4;
};

}  // namespace oskit::ui
