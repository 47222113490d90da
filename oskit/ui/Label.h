#pragma once

#include <memory>
#include <optional>
#include <string>

#include "oskit/text/Font.h"
#include "oskit/text/TextLayout.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

using text::Font;
using text::LineBreak;
using text::TextAlignment;

// Shows text (UILabel): one line by default, cut at the tail; centred vertically in its bounds.
class Label : public View {
public:
    // Text takes no touches unless the screen turns its interaction on: a tap on a caption
    // reaches the view behind it.
    Label();
    explicit Label(Rect frame);

    std::string text() const override { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& textColor() const { return m_color; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as needed.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    LineBreak lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreak mode);
    // An attributed text whose first character has its own font (a currency sign before an
    // amount); none: one font throughout. Kept across text changes.
    const std::optional<Font>& firstCharacterFont() const { return m_firstFont; }
    void setFirstCharacterFont(std::optional<Font> font);
    // A rounded plate of this colour right under the laid-out text (as wide as the text, not the
    // label), as an attributed text's background colour draws; clear (the default): none.
    const Color& textPlateColor() const { return m_plate; }
    void setTextPlateColor(const Color& color);

    // The text's size when it may be `size.width` wide (no limit when 0 or less).
    Size sizeThatFits(Size size) const override;
    // One line's size; with several lines, the size at the current width once it has one.
    Size intrinsicContentSize() const override;
    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return !m_text.empty(); }
    // Where the text is drawn in `bounds`: the full width and the laid-out text's height, centred
    // vertically. A subclass may move it (top or bottom alignment).
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;

private:
    void configure(text::TextLayout& layout, double width) const;
    // The laid-out text at `width`, kept until the text or its style changes (pango layout is the
    // costly part of drawing a label, and most labels are drawn many times unchanged).
    const text::TextLayout& layoutAt(double width) const;
    double shownHeight(const text::TextLayout& layout) const;
    void changed();

    mutable std::unique_ptr<text::TextLayout> m_layout;
    mutable double m_layoutWidth = -1;

    std::string m_text;
    Font m_font = Font::system(17);
    Color m_color = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 1;
    LineBreak m_lineBreak = LineBreak::TruncateTail;
    std::optional<Font> m_firstFont;
    Color m_plate = Color::clear();
};

}  // namespace oskit::ui
