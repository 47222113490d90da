/*
 * Applies the commands of a text node: setProperty decodes one property from the payload and marks
 * the node changed and its layout dirty, and setTextFlow swaps in a new list of styled runs. Size
 * queries return the fixed field width or height unless it is -1, and otherwise lay the text out
 * through getLinesArr. Each layout rebuilds the default format from the node's properties, and
 * runs without a format of their own, or with -1 in size, fall back to it through fontFor and
 * sizeOf.
 */
#include "runtime/render/displaylist/TextNode.h"

#include "runtime/render/displaylist/CommandReader.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/GraphicsNode.h"

#include <algorithm>

namespace tavix {

// One empty run with no format, so layout has a run to place before any text is set.
TextNode::TextNode() : DisplayNode(RenderKindText) {
    m_elements.emplace_back();
}

TextNode::~TextNode() = default;

// Example: 0x112233 becomes 0x112233FF, with the alpha byte lowest; above 0xFFFFFF the shift drops
// the input's top byte and the result's top byte is set to 0xFF.
int32_t TextNode::packTextColour(int32_t rgb) {
    if (rgb == -1) {
        return 0;
    }
    uint32_t packed = (static_cast<uint32_t>(rgb) << 8) | 0xFF;
    if (rgb > 0xFFFFFF) {
        packed |= 0xFF000000u;
    }
    return static_cast<int32_t>(packed);
}

void TextNode::setIsTyping(bool value) {
    m_isTyping = value;
    markDirty(true);
    m_changed = 1;
    m_layoutDirty = true;
}

// Drops the texture reference, so the next render has to rasterise into a new one.
void TextNode::dispose() {
    m_changed = 1;
    m_layoutDirty = true;
    m_texture.reset();
}

// Any property number, even an unknown one, marks the node changed and dirty; text width and lines
// height written here are reset by the next layout, which that dirty flag forces.
void TextNode::setProperty(int32_t property, CommandReader& payload) {
    m_changed = 1;
    m_layoutDirty = true;
    auto storeFloat = [&](float& field) { field = payload.float32(); };
    auto storeInt = [&](int32_t& field) { field = payload.int32(); };
    switch (property) {
        case PropertyFontSize:
            return storeFloat(m_fontSize);
        case PropertyLineSpacing:
            return storeInt(m_lineSpacing);
        case PropertyTextColor:
            m_textColor = packTextColour(payload.int32());
            return;
        case PropertyTextFieldWidth:
            return storeFloat(m_textFieldWidth);
        case PropertyTextFieldHeight:
            return storeFloat(m_textFieldHeight);
        case PropertyTextWidth:
            return storeFloat(m_textWidth);
        case PropertyLinesHeight:
            return storeFloat(m_linesHeight);
        case PropertyFontFamily: {
            std::string family = payload.text();
            const std::string* mapped = DisplayTables::customFont(family);
            // The name is mapped when set, and fontFor maps it again when measuring.
            m_fontFamily = mapped ? *mapped : std::move(family);
            return;
        }
        case PropertyTextAlign:
            return storeInt(m_textAlign);
        case PropertyVerticalAlign:
            return storeInt(m_verticalAlign);
        case PropertyText:
            // Replaces any text flow with one run that has no format of its own.
            m_elements.clear();
            m_elements.push_back(TextElement{payload.text(), nullptr});
            return;
        case PropertyBold:
            return storeInt(m_bold);
        case PropertyItalic:
            return storeInt(m_italic);
        case PropertyWordWrap:
            return storeInt(m_wordWrap);
        case PropertyMaxChars:
            return storeInt(m_maxChars);
        case PropertyType:
            return storeInt(m_type);
        case PropertyStrokeColor:
            m_strokeColor = packTextColour(payload.int32());
            return;
        case PropertyStroke:
            return storeFloat(m_stroke);
        case PropertyScrollV:
            return storeInt(m_scrollV);
        case PropertyNumLines:
            return storeInt(m_numLines);
        case PropertyMultiline:
            return storeInt(m_multiline);
        case PropertyBorder:
            return storeInt(m_border);
        case PropertyBorderColor:
            return storeInt(m_borderColor);
        case PropertyBackground:
            return storeInt(m_background);
        case PropertyBackgroundColor:
            return storeInt(m_backgroundColor);
        case PropertyInputType:
            return storeInt(m_inputType);
        case PropertyTextFlow:
            return setTextFlow(payload);
        default:
            return;
    }
}

// Runs of a flow: {0, text} or {1, text colour, stroke colour, size, stroke, bold, italic,
// underline, family, text}; -1 marks a value the run leaves to the node. A run that does not fit
// the payload ends the flow.
void TextNode::setTextFlow(CommandReader& payload) {
    const int32_t count = payload.int32();
    // Every run takes at least two words.
    if (count < 0 || static_cast<size_t>(count) > payload.remaining() / 2) {
        // With 10 words left at most 5 runs fit, so a count of 6 is refused and the old runs stay.
        return;
    }
    // Built aside, so when a run fails partway, the runs read before it still become the new flow.
    std::vector<TextElement> elements;
    elements.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TextElement element;
        if (payload.int32() == 1) {
            auto format = std::make_unique<TextFormat>();
            const int32_t textColor = payload.int32();
            const int32_t strokeColor = payload.int32();
            format->textColor = textColor == -1 ? 0 : packTextColour(textColor);
            format->strokeColor = strokeColor == -1 ? 0 : packTextColour(strokeColor);
            format->size = payload.float32();
            const float stroke = payload.float32();
            // Stroke, bold and italic of -1 take the node's current values now, so later changes
            // to the node's bold, italic or stroke do not reach this run.
            format->stroke = stroke == -1 ? m_stroke : stroke;
            const int32_t bold = payload.int32();
            format->bold = bold == -1 ? m_bold : bold;
            const int32_t italic = payload.int32();
            format->italic = italic == -1 ? m_italic : italic;
            format->underline = payload.int32();
            format->fontFamily = payload.text();
            element.format = std::move(format);
        }
        element.text = payload.text();
        // Checked after the run's text, so a run cut short by the payload is never kept.
        if (payload.failed()) {
            break;
        }
        elements.push_back(std::move(element));
    }
    m_elements = std::move(elements);
}

void TextNode::refreshDefaultFormat() {
    m_defaultFormat.textColor = m_textColor;
    m_defaultFormat.strokeColor = m_strokeColor;
    m_defaultFormat.size = m_fontSize;
    m_defaultFormat.stroke = m_stroke;
    m_defaultFormat.bold = m_bold;
    m_defaultFormat.italic = m_italic;
    // An empty family keeps the previous family of the default format.
    if (!m_fontFamily.empty()) {
        m_defaultFormat.fontFamily = m_fontFamily;
    }
}

std::string TextNode::fontFor(const TextFormat& format) const {
    const std::string& family = format.fontFamily.empty() ? m_defaultFormat.fontFamily : format.fontFamily;
    const std::string* mapped = DisplayTables::customFont(family);
    // An unmapped name is used as it is.
    return mapped ? *mapped : family;
}

float TextNode::sizeOf(const TextFormat& format) const {
    // Only the size is filled in here; bold and italic were resolved when the flow was read.
    return format.size == -1 ? m_defaultFormat.size : format.size;
}

// ---- sizes --------------------------------------------------------------------------------------

float TextNode::width() const {
    // -1 means no fixed width; the width then comes from a layout, which is why the const method
    // calls the non-const measureContentBounds.
    if (m_textFieldWidth != -1) {
        return m_textFieldWidth;
    }
    Rect bounds;
    const_cast<TextNode*>(this)->measureContentBounds(bounds);
    return bounds.width;
}

float TextNode::height() const {
    if (m_textFieldHeight != -1) {
        return m_textFieldHeight;
    }
    Rect bounds;
    const_cast<TextNode*>(this)->measureContentBounds(bounds);
    return bounds.height;
}

// The layout's lines are not recomputed: only a property command marks them dirty.
void TextNode::setWidth(float value) {
    DisplayNode::setWidth(value);
    if (value != m_textFieldWidth) {
        // The field width changes without marking the layout dirty; -1 returns width() to the
        // measured text width.
        m_textFieldWidth = value;
        m_changed = 1;
    }
}

void TextNode::setHeight(float value) {
    DisplayNode::setHeight(value);
    if (value != m_textFieldHeight) {
        m_textFieldHeight = value;
        m_changed = 1;
    }
}

// Each axis takes the fixed field size, or else the laid-out size, at origin (0, 0).
void TextNode::measureContentBounds(Rect& rect) {
    getLinesArr();
    const float w = m_textFieldWidth != -1 ? m_textFieldWidth : m_textWidth;
    const float h = m_textFieldHeight != -1 ? m_textFieldHeight : textHeight();
    rect = Rect{0, 0, w, h};
}

float TextNode::textWidth() {
    getLinesArr();
    return m_textWidth;
}

float TextNode::textHeight() {
    // A single-line input field returns its font size without laying the text out.
    if (m_type == kTypeInput && m_multiline == 0) {
        return m_fontSize;
    }
    getLinesArr();
    return m_linesHeight + static_cast<float>(std::max(m_numLines - 1, 0)) * static_cast<float>(m_lineSpacing);
}

}  // namespace tavix
