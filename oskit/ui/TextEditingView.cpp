#include "oskit/ui/TextEditingView.h"

#include <SDL_keycode.h>
#include <cairo.h>

namespace oskit::ui {

namespace {

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t previousBoundary(const std::string& s, std::size_t i) {
    if (i == 0) {
        return 0;
    }
    --i;
    while (i > 0 && isContinuation(s[i])) {
        --i;
    }
    return i;
}

std::size_t nextBoundary(const std::string& s, std::size_t i) {
    if (i >= s.size()) {
        return s.size();
    }
    ++i;
    while (i < s.size() && isContinuation(s[i])) {
        ++i;
    }
    return i;
}

// A byte offset inside `s` moved back to the start of its character.
std::size_t clampToBoundary(const std::string& s, std::size_t i) {
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && isContinuation(s[i])) {
        --i;
    }
    return i;
}

}  // namespace

void TextEditingView::setText(std::string text) {
    m_text = std::move(text);
    m_caret = m_text.size();
    m_markedStart = m_caret;
    m_markedLength = 0;
    setNeedsDisplay();
}

std::string TextEditingView::markedText() const {
    return m_text.substr(m_markedStart, m_markedLength);
}
TextRange TextEditingView::markedRange() const {
    return utf16Range(m_markedStart, m_markedLength);
}
std::size_t TextEditingView::caretPosition() const {
    return text::utf16Length(m_text.substr(0, m_caret));
}

void TextEditingView::setPlaceholder(std::string placeholder) {
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}
void TextEditingView::setFont(const text::Font& font) {
    m_font = font;
    setNeedsDisplay();
}
void TextEditingView::setTextColor(const Color& color) {
    m_color = color;
    setNeedsDisplay();
}
void TextEditingView::setTextAlignment(text::TextAlignment alignment) {
    m_alignment = alignment;
    setNeedsDisplay();
}
void TextEditingView::setSecureTextEntry(bool secure) {
    m_secure = secure;
    setNeedsDisplay();
}

TextRange TextEditingView::utf16Range(std::size_t byteStart, std::size_t byteLength) const {
    return {text::utf16Length(m_text.substr(0, byteStart)),
            text::utf16Length(m_text.substr(byteStart, byteLength))};
}

void TextEditingView::replace(std::size_t byteStart, std::size_t byteLength, const std::string& with,
                              std::size_t caretInNew) {
    m_text.replace(byteStart, byteLength, with);
    m_caret = byteStart + std::min(caretInNew, with.size());
}

void TextEditingView::changed() {
    setNeedsDisplay();
    sendActions(EditingChanged);
    textDidChange();
}

void TextEditingView::insertText(const std::string& text) {
    std::string inserted = text;
    if (!multiline()) {
        std::erase(inserted, '\n');
    }
    const bool marked = hasMarkedText();
    const std::size_t start = marked ? m_markedStart : m_caret;
    const std::size_t length = marked ? m_markedLength : 0;
    if (!shouldChangeText(utf16Range(start, length), inserted)) {
        if (marked) {
            // The composition ends either way; refused text leaves nothing behind.
            replace(start, length, "", 0);
            m_markedLength = 0;
            changed();
        }
        return;
    }
    replace(start, length, inserted, inserted.size());
    m_markedStart = m_caret;
    m_markedLength = 0;
    changed();
}

void TextEditingView::deleteBackward() {
    if (hasMarkedText()) {
        setMarkedText("", 0);
        return;
    }
    if (m_caret == 0) {
        return;
    }
    const std::size_t start = previousBoundary(m_text, m_caret);
    if (!shouldChangeText(utf16Range(start, m_caret - start), "")) {
        return;
    }
    replace(start, m_caret - start, "", 0);
    m_markedStart = m_caret;
    changed();
}

void TextEditingView::setMarkedText(const std::string& text, int cursor) {
    const std::size_t start = hasMarkedText() ? m_markedStart : m_caret;
    const std::size_t cursorBytes = clampToBoundary(
        text, text::utf8OffsetOfUtf16Index(text, cursor < 0 ? 0 : static_cast<std::size_t>(cursor)));
    replace(start, m_markedLength, text, text.empty() ? 0 : (cursor >= 0 ? cursorBytes : text.size()));
    m_markedStart = start;
    m_markedLength = text.size();
    changed();
}

void TextEditingView::unmarkText() {
    if (hasMarkedText()) {
        m_caret = m_markedStart + m_markedLength;
        m_markedLength = 0;
        m_markedStart = m_caret;
        setNeedsDisplay();
    }
}

bool TextEditingView::keyPressed(std::int32_t keyCode) {
    switch (keyCode) {
        case SDLK_LEFT:
            m_caret = previousBoundary(m_text, m_caret);
            break;
        case SDLK_RIGHT:
            m_caret = nextBoundary(m_text, m_caret);
            break;
        case SDLK_HOME:
            m_caret = 0;
            break;
        case SDLK_END:
            m_caret = m_text.size();
            break;
        default:
            return false;
    }
    m_markedStart = m_caret;
    setNeedsDisplay();
    return true;
}

void TextEditingView::touchesEnded(const TouchList& touches) {
    const bool wasTracking = isHighlighted();
    Control::touchesEnded(touches);
    if (wasTracking && !touches.empty() && bounds().contains(touches.front()->locationIn(*this))) {
        becomeFirstResponder();
    }
}

void TextEditingView::didBecomeFirstResponder() {
    m_editing = true;
    m_caret = m_text.size();
    m_markedStart = m_caret;
    setNeedsDisplay();
    sendActions(EditingDidBegin);
    didBeginEditing();
}

void TextEditingView::didResignFirstResponder() {
    unmarkText();
    m_editing = false;
    setNeedsDisplay();
    sendActions(EditingDidEnd);
    didEndEditing();
}

std::string TextEditingView::displayText() const {
    if (!m_secure) {
        return m_text;
    }
    std::string bullets;
    for (std::size_t i = 0; i < text::utf16Length(m_text); ++i) {
        bullets += "\xE2\x80\xA2";  // U+2022 BULLET
    }
    return bullets;
}

void TextEditingView::draw(cairo_t* cairo) {
    const Rect area = bounds().insetBy(multiline() ? 4 : 6, multiline() ? 4 : 0);
    text::TextLayout layout;
    layout.setFont(m_font);
    layout.setAlignment(m_alignment);
    if (multiline()) {
        layout.setWidth(area.size.width);
        layout.setLineBreak(text::LineBreak::WordWrap, 0);
    }
    const bool showPlaceholder = m_text.empty() && !m_placeholder.empty();
    const std::string shown = showPlaceholder ? m_placeholder : displayText();
    layout.setText(shown.empty() ? std::string(" ") : shown);
    const double height = layout.size().height;
    if (!multiline()) {
        layout.setWidth(area.size.width);
    }
    const double x = area.origin.x;
    const double y = multiline() ? area.origin.y : area.midY() - height / 2;
    if (!shown.empty()) {
        const Color c = showPlaceholder ? Color::gray(0.7) : m_color;
        layout.draw(cairo, x, y, c.r, c.g, c.b, c.a);
    }
    if (!m_editing) {
        return;
    }
    // Byte offsets of the shown text: bullets are three bytes per UTF-16 unit.
    auto shownOffset = [&](std::size_t byte) -> int {
        if (!m_secure) {
            return static_cast<int>(byte);
        }
        return static_cast<int>(3 * text::utf16Length(m_text.substr(0, byte)));
    };
    if (hasMarkedText() && !showPlaceholder) {
        double x0, y0, h0, x1, y1, h1;
        layout.caret(shownOffset(m_markedStart), x0, y0, h0);
        layout.caret(shownOffset(m_markedStart + m_markedLength), x1, y1, h1);
        cairo_set_source_rgba(cairo, m_color.r, m_color.g, m_color.b, m_color.a);
        cairo_set_line_width(cairo, 1);
        cairo_move_to(cairo, x + x0, y + y0 + h0 - 0.5);
        cairo_line_to(cairo, x + x1, y + y1 + h1 - 0.5);
        cairo_stroke(cairo);
    }
    double cx, cy, ch;
    layout.caret(showPlaceholder ? 0 : shownOffset(m_caret), cx, cy, ch);
    const Color caretColor = Color::systemBlue();
    cairo_set_source_rgba(cairo, caretColor.r, caretColor.g, caretColor.b, 1);
    cairo_rectangle(cairo, x + cx, y + cy, 2, ch);
    cairo_fill(cairo);
}

}  // namespace oskit::ui
