/*
 * Multi-line counterpart of the text field: return inserts a newline only while the return key is
 * enabled, and editing, change and begin/end events go to an optional delegate.
 */
#include "oskit/ui/TextView.h"

#include <algorithm>

namespace oskit::ui {

TextView::TextView(Rect frame) : TextEditingView(frame) {
    setBackgroundColor(Color::white());
}

bool TextView::returnPressed() {
    if (isReturnKeyEnabled()) {
        insertText("\n");
    }
    return true;
}

// Negative insets are stored as 0.
void TextView::setTextContainerInset(double inset) {
    m_inset = std::max(0.0, inset);
    setNeedsDisplay();
}

// Switching editing off while editing resigns first responder; switching it on never starts
// editing.
void TextView::setEditable(bool editable) {
    m_editable = editable;
    if (!editable && isEditing()) {
        resignFirstResponder();
    }
}

void TextView::didBeginEditing() {
    if (m_delegate) {
        m_delegate->textViewDidBeginEditing(*this);
    }
}

void TextView::didEndEditing() {
    if (m_delegate) {
        m_delegate->textViewDidEndEditing(*this);
    }
}

void TextView::textDidChange() {
    if (m_delegate) {
        m_delegate->textViewDidChange(*this);
    }
}

}  // namespace oskit::ui
