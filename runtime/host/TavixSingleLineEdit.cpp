#include "runtime/host/TavixSingleLineEdit.h"

#include <algorithm>
#include <cmath>

#include "runtime/host/TextInput.h"
#include "runtime/host/TextLengthLimit.h"

namespace tavix {

TavixSingleLineEdit::TavixSingleLineEdit(TextInput* textInput) : m_textInput(textInput) {
    setDelegate(this);
    setBackgroundColor(oskit::ui::Color::white());
    addTarget(this, &TavixSingleLineEdit::textChanged, oskit::ui::EditingChanged);
}

void TavixSingleLineEdit::setInputType(const std::string& inputType) {
    setSecureTextEntry(inputType == "password");
}

void TavixSingleLineEdit::startEdit(const EditStart& start) {
    setBackgroundColor(oskit::ui::Color::clear());
    setFont(editFont(start.textSize));
    setTextColor(start.textColor);
    // The field is never shorter than a line of its font.
    const double needed = std::ceil(oskit::text::lineHeight(font()));
    setFrame({start.x, start.y, start.width, std::max(needed, start.height)});
    m_maxLength = start.maxLength;
}

void TavixSingleLineEdit::textChanged(oskit::ui::Control&) {
    const std::string text = limitTextLength(*this, m_maxLength);
    if (m_textInput) {
        m_textInput->notify(1, text);
    }
}

bool TavixSingleLineEdit::textFieldShouldReturn(oskit::ui::TextField&) {
    // Return ends the edit (the box reports it); the field takes no line break.
    if (m_textInput) {
        m_textInput->hide();
    }
    return false;
}

}  // namespace tavix
