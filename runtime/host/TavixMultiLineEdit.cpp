/*
 * A text view that serves as a multi-line edit box. startEdit places and styles it over the
 * element, and updateBound later moves only its top and height. Because it is its own delegate,
 * every text change goes to the TextInput as notify(1, text) until forgetTextInput clears that
 * pointer.
 */
#include "runtime/host/TavixMultiLineEdit.h"

#include "runtime/host/TextInput.h"

namespace tavix {

TavixMultiLineEdit::TavixMultiLineEdit(TextInput* textInput) : m_textInput(textInput) {
    setDelegate(this);
    setTextAlignment(oskit::text::TextAlignment::Left);
}

void TavixMultiLineEdit::startEdit(const EditStart& start) {
    setFrame({start.x, start.y, start.width, start.height});
    setBackgroundColor(oskit::ui::Color::clear());
    setFont(editFont(start.textSize));
    setTextColor(start.textColor);
}

void TavixMultiLineEdit::updateBound(double y, double height) {
    oskit::ui::Rect frame = this->frame();
    frame.origin.y = y;
    frame.size.height = height;
    setFrame(frame);
}

void TavixMultiLineEdit::textViewDidChange(oskit::ui::TextView&) {
    // Null after forgetTextInput, so changes made after that reach no one.
    if (m_textInput) {
        m_textInput->notify(1, text());
    }
}

}  // namespace tavix
