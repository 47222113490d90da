#include "oskit/ui/Label.h"

#include <cmath>

namespace oskit::ui {

void Label::setText(std::string text) {
    m_text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    m_color = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    m_lines = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreak mode) {
    m_lineBreak = mode;
    setNeedsDisplay();
}

void Label::configure(text::TextLayout& layout, double width) const {
    layout.setFont(m_font);
    layout.setText(m_text);
    layout.setAlignment(m_alignment);
    // One line without a cut mode wraps nothing: pango needs no width then unless it must cut.
    layout.setLineBreak(m_lineBreak, m_lines);
    layout.setWidth(width);
}

Size Label::sizeThatFits(Size size) const {
    if (m_text.empty()) {
        return {0, 0};
    }
    text::TextLayout layout;
    configure(layout, size.width);
    const text::TextSize s = layout.size();
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    const double width = bounds().size.width;
    return sizeThatFits({m_lines != 1 && width > 0 ? width : 0, 0});
}

void Label::draw(cairo_t* cairo) {
    if (m_text.empty()) {
        return;
    }
    const Rect& b = bounds();
    text::TextLayout layout;
    configure(layout, b.size.width);
    const double height = layout.size().height;
    layout.draw(cairo, b.origin.x, b.origin.y + (b.size.height - height) / 2, m_color.r, m_color.g, m_color.b,
                m_color.a);
}

}  // namespace oskit::ui
