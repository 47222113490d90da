#include "oskit/ui/TextField.h"

namespace oskit::ui {

TextField::TextField(Rect frame) : TextEditingView(frame) {}

void TextField::setBorderStyle(TextBorderStyle style) {
    m_border = style;
    switch (style) {
        case TextBorderStyle::None:
            setBorder(0, Color::clear());
            setCornerRadius(0);
            break;
        case TextBorderStyle::Line:
            setBorder(1, Color::black());
            setCornerRadius(0);
            break;
        case TextBorderStyle::RoundedRect:
            setBorder(0.5, Color::gray(0.8));
            setCornerRadius(5);
            if (backgroundColor().isClear()) {
                setBackgroundColor(Color::white());
            }
            break;
    }
}

void TextField::didBeginEditing() {
    if (m_delegate) {
        m_delegate->textFieldDidBeginEditing(*this);
    }
}

void TextField::didEndEditing() {
    if (m_delegate) {
        m_delegate->textFieldDidEndEditing(*this);
    }
}

bool TextField::returnPressed() {
    if (m_delegate && !m_delegate->textFieldShouldReturn(*this)) {
        return true;
    }
    const ViewPtr keep = shared_from_this();
    const bool endsEditing = actionCount(EditingDidEndOnExit) > 0;
    sendActions(EditingDidEndOnExit);
    if (endsEditing) {
        resignFirstResponder();
    }
    return true;
}

}  // namespace oskit::ui
