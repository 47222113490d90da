/*
 * Measures a label's text at the wrap width m_w and records the wrapped height and row count, then
 * shrinks the frame to a single line. setFrame must run before setText, because setText reuses the
 * x, y and width that setFrame kept.
 */
#include "platform_sdk/core/DVShowLabel.h"

#include <cmath>

#include "oskit/text/TextLayout.h"

using namespace oskit::ui;

void DVShowLabel::setFrame(const Rect& frame) {
    Label::setFrame(frame);
    m_x = frame.origin.x;
    m_y = frame.origin.y;
    m_width = frame.size.width;
    setNumberOfLines(0);
}

void DVShowLabel::setText(std::string text) {
    Label::setText(std::move(text));
    oskit::text::TextLayout layout;
    layout.setFont(font());
    layout.setText(Label::text());
    layout.setLineBreak(LineBreak::WordWrap, 0);
    // Wraps at m_w (set through setW), not at the frame width that setFrame kept.
    layout.setWidth(m_w);
    m_height = layout.size().height;
    const double lineHeight = oskit::text::lineHeight(font());
    Label::setFrame(Rect(m_x, m_y, m_width, lineHeight));
    m_maxHeight = static_cast<long>(std::ceil(m_height));
    // Rows are the whole lines that fit the measured height. For example, height 61 with line
    // height 20 gives 3. A zero line height gives 0 rather than dividing.
    m_rows = lineHeight > 0 ? static_cast<long>(m_height / lineHeight) : 0;
}
