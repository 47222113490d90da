/*
 * Lays out a label's text with a TextLayout cached for one width, and both measures and draws from
 * it. Setters that change the text's shape drop the cached layout and ask for a redraw; colour
 * setters only redraw. Drawing centres the shown height vertically, adds an optional rounded plate
 * under the text, and clips when the line limit shows less than the whole layout.
 */
#include "oskit/ui/Label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "oskit/ui/ViewRenderer.h"

namespace oskit::ui {

Label::Label() {
    setUserInteractionEnabled(false);
}

Label::Label(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::changed() {
    m_layout.reset();
    setNeedsDisplay();
}

void Label::setText(std::string text) {
    // Setting the same text keeps the cached layout and skips the redraw.
    if (text == m_text) {
        return;
    }
    m_text = std::move(text);
    changed();
}

void Label::setFont(const Font& font) {
    m_font = font;
    changed();
}

void Label::setTextColor(const Color& color) {
    m_color = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    m_alignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines) {
    m_lines = lines < 0 ? 0 : lines;
    changed();
}

void Label::setLineBreakMode(LineBreak mode) {
    m_lineBreak = mode;
    changed();
}

void Label::configure(text::TextLayout& layout, double width) const {
    layout.setFont(m_font);
    layout.setText(m_text);
    layout.setAlignment(m_alignment);
    // One line without a cut mode wraps nothing: pango needs no width then unless it must cut.
    layout.setLineBreak(m_lineBreak, m_lines);
    layout.setWidth(width);
    if (m_firstFont && !m_text.empty()) {
        // The first character is one UTF-16 unit turned into a UTF-8 byte offset, so a sign such
        // as € keeps all three of its bytes in the other font.
        layout.setFontOfRange(0, text::utf8OffsetOfUtf16Index(m_text, 1), *m_firstFont);
    }
}

void Label::setFirstCharacterFont(std::optional<Font> font) {
    m_firstFont = std::move(font);
    changed();
}

const text::TextLayout& Label::layoutAt(double width) const {
    // A new width rebuilds the layout, and changed() empties it, so the next call after any style
    // change rebuilds it too.
    if (!m_layout || m_layoutWidth != width) {
        m_layout = std::make_unique<text::TextLayout>();
        configure(*m_layout, width);
        m_layoutWidth = width;
    }
    return *m_layout;
}

void Label::setTextPlateColor(const Color& color) {
    m_plate = color;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
    if (m_text.empty()) {
        return {0, 0};
    }
    const text::TextLayout& layout = layoutAt(size.width);
    return {std::ceil(layout.size().width), std::ceil(shownHeight(layout))};
}

Size Label::intrinsicContentSize() const {
    const double width = bounds().size.width;
    // A multi-line label measures at its current width once it has one; otherwise width 0 sets no
    // wrapping limit and gives the text's natural size.
    return sizeThatFits({m_lines != 1 && width > 0 ? width : 0, 0});
}

void Label::draw(cairo_t* cairo) {
    if (m_text.empty()) {
        return;
    }
    const Rect place = textRectForBounds(bounds(), m_lines);
    const text::TextLayout& layout = layoutAt(bounds().size.width);
    // The text is cut when the line limit shows less than the whole layout's height.
    const bool cut = place.size.height < layout.size().height;
    if (!m_plate.isClear()) {
        // The plate reaches a little past the text on each side, inside the label's bounds.
        constexpr double kMargin = 3;
        // The plate is never wider than the label, even when the laid-out text is.
        const double width = std::min(layout.size().width, bounds().size.width);
        double x = place.origin.x;
        if (m_alignment == TextAlignment::Center) {
            x += (place.size.width - width) / 2;
        } else if (m_alignment == TextAlignment::Right) {
            x += place.size.width - width;
        }
        // Margins past the bounds are cut, so text at the left edge gets a plate starting at that
        // edge, not 3 points before it.
        const double left = std::max(bounds().minX(), x - kMargin);
        const double right = std::min(bounds().maxX(), x + width + kMargin);
        cairo_save(cairo);
        ViewRenderer::roundedRectPath(cairo, Rect(left, place.origin.y, right - left, place.size.height), 3);
        cairo_set_source_rgba(cairo, m_plate.r, m_plate.g, m_plate.b, m_plate.a);
        cairo_fill(cairo);
        cairo_restore(cairo);
    }
    if (cut) {
        cairo_save(cairo);
        cairo_rectangle(cairo, place.origin.x, place.origin.y, place.size.width, place.size.height);
        cairo_clip(cairo);
    }
    layout.draw(cairo, place.origin.x, place.origin.y, m_color.r, m_color.g, m_color.b, m_color.a);
    if (cut) {
        cairo_restore(cairo);
    }
}

double Label::shownHeight(const text::TextLayout& layout) const {
    // The text layout limits lines per paragraph only; a label limits them over the whole text.
    return m_lines > 0 ? layout.heightOfLines(m_lines) : layout.size().height;
}

Rect Label::textRectForBounds(const Rect& bounds, int) const {
    const double height = m_text.empty() ? 0 : shownHeight(layoutAt(bounds.size.width));
    // For example, bounds 100 high with text 40 high put the text's top 30 below the top of the
    // bounds.
    return {bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2, bounds.size.width, height};
}

}  // namespace oskit::ui
