// TextNode: placing the laid-out lines, the decorations and the rasterised area.
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/TextNode.h"

#include <algorithm>
#include <cmath>

namespace tavix {

// Rebuilds the draw items, underlines and decorations, then sets m_textRect from the content
// bounds. For example, content of 100.3 x 20 with a border and stroke 1 gives w 106.3 and h 26, a
// corner of -4, and a rect of -4, -4, 111 x 30.
void TextNode::updateLayout() {
    m_drawItems.clear();
    m_underlines.clear();
    // While an input is being typed into, or the field width is 0, no lines are placed, so the
    // node keeps no draw items and no underlines.
    const bool typingIntoInput = m_type == kTypeInput && m_isTyping;
    if (!typingIntoInput && m_textFieldWidth != 0) {
        placeLines();
    } else {
        // Lines may still be dirty; the sizes below read them.
        getLinesArr();
    }
    buildDecorations();
    Rect content;
    measureContentBounds(content);
    float w = content.width;
    float h = content.height;
    if (m_border) {
        w += 2;
        h += 2;
    }
    const float stroke = std::max(m_stroke, 0.0f);
    if (stroke > 0) {
        w += 4 * stroke;
        h += 4 * stroke;
    }
    const float corner = -(2 * stroke + 2);
    m_textRect = Rect{corner, corner, std::ceil(std::ceil(w) + 4), std::ceil(std::ceil(h) + 4)};
    if (m_decorations) {
        m_decorations->setContentBounds(m_textRect);
    }
}

void TextNode::placeLines() {
    getLinesArr();
    const bool singleLineInput = m_type == kTypeInput && m_multiline == 0;
    const bool fixedHeight = m_textFieldHeight != -1;
    const float areaWidth = m_textFieldWidth != -1 ? m_textFieldWidth : m_textWidth;
    const float height = textHeight();
    size_t startLine = 0;
    if (fixedHeight && !m_lines.empty()) {
        // m_scrollV counts from 1, and 0 or less means the top. With 5 lines and m_scrollV 3, the
        // first placed line is index 2; values past the end pick the last line.
        const size_t scrolled = static_cast<size_t>(std::max(m_scrollV - 1, 0));
        if (!m_multiline || height > m_textFieldHeight) {
            startLine = std::min(scrolled, m_lines.size() - 1);
        }
    }
    float y = 0;
    // Text shorter than a fixed-height field is moved down. In a field 100 high with text 40 high,
    // y is 30 when middle-aligned and 60 when bottom-aligned.
    if (fixedHeight && height < m_textFieldHeight) {
        const float factor = m_verticalAlign == kVerticalBottom   ? 1.0f
                             : m_verticalAlign == kVerticalMiddle ? 0.5f
                                                                  : 0.0f;
        y = (m_textFieldHeight - height) * factor;
    }
    float horizontal = m_textAlign == kAlignRight ? 1.0f : m_textAlign == kAlignCenter ? 0.5f : 0.0f;
    if (singleLineInput && m_lines.size() > 1) {
        horizontal = 0;
    }
    for (size_t i = startLine; i < m_lines.size(); ++i) {
        const TextLine& line = m_lines[i];
        // y reaches the line's middle before the test, so a later line is dropped only when its
        // middle passes the field height. The first placed line is always kept.
        const float half = line.height / 2;
        y += half;
        if (i != startLine && (singleLineInput || (fixedHeight && m_textFieldHeight < y))) {
            break;
        }
        // Halves round away from zero.
        float x = std::round(horizontal * (areaWidth - line.width));
        for (const TextSegment& segment : line.segments) {
            const float size = segment.format && segment.format->size != -1 ? segment.format->size : m_fontSize;
            m_drawItems.push_back(TextDrawItem{x, y + (line.height - size) / 2, segment.text, segment.format});
            if (segment.format && segment.format->underline) {
                // A text colour of 0 falls back to m_textColor. The underline sits at the line's
                // bottom, and its values are truncated to whole units.
                const int32_t colour = segment.format->textColor != 0 ? segment.format->textColor : m_textColor;
                m_underlines.push_back(TextUnderline{static_cast<int32_t>(x),
                                                     static_cast<int32_t>(y - half + line.height),
                                                     static_cast<int32_t>(segment.width), colour});
            }
            x += segment.width;
        }
        y += half + static_cast<float>(m_lineSpacing);
    }
}

// Clears and redraws the decoration node on each call. The node is made only once something needs
// drawing, and an existing one is left cleared when nothing does.
void TextNode::buildDecorations() {
    if (m_decorations) {
        m_decorations->clear();
    }
    if (m_underlines.empty() && !m_background && !m_border) {
        return;
    }
    if (!m_decorations) {
        m_decorations = std::make_unique<GraphicsNode>(GraphicsNode::kOwned);
        m_decorations->setTargetId(id());
    }
    GraphicsNode& g = *m_decorations;
    const float w = width();
    const float h = height();
    if (m_background) {
        g.beginFill(m_backgroundColor == -1 ? 0 : m_backgroundColor, 1);
        g.drawRect(0, 0, w, h);
        g.endFill();
    }
    if (m_border) {
        g.lineStyle(1, m_borderColor == -1 ? 0 : m_borderColor, 1);
        g.drawRect(0, 0, w - 1, h - 1);
    }
    // One stroke style per change of colour; each underline a segment of its own.
    int32_t colour = 0;
    bool styled = false;
    for (const TextUnderline& underline : m_underlines) {
        if (!styled || underline.colour != colour) {
            colour = underline.colour;
            styled = true;
            // Underline colours hold the colour in the upper 24 bits and alpha in the low byte, so
            // 0xFF000080 gives colour 0xFF0000 at alpha 128/255.
            g.lineStyle(2, static_cast<int32_t>(static_cast<uint32_t>(colour) >> 8),
                        static_cast<float>(colour & 0xFF) / 255.0f);
        }
        g.moveTo(static_cast<float>(underline.x), static_cast<float>(underline.y));
        g.lineTo(static_cast<float>(underline.x + underline.width), static_cast<float>(underline.y));
    }
    g.lineStyle(0, 0, 0);
}

}  // namespace tavix
