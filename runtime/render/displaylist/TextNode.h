#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tavix {

class CommandReader;
class GraphicsNode;

// The style of a run of text. Colours are packed RGBA (0 = the node's default); -1 in size, bold
// and italic means the default format's value.
struct TextFormat {
    int32_t textColor = 0;
    int32_t strokeColor = 0;
    float size = -1;
    float stroke = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    std::string fontFamily;
};

// A run of text: its own format, or none for the node's default format.
struct TextElement {
    std::string text;
    std::unique_ptr<TextFormat> format;
};

struct TextSegment {
    std::string text;
    const TextFormat* format = nullptr;
    float width = 0;
};

struct TextLine {
    float width = 0;
    // The largest size of its segments.
    float height = 0;
    int32_t byteCount = 0;
    std::vector<TextSegment> segments;
};

// A segment placed in the node: (x, y) is where its text starts, at its middle.
struct TextDrawItem {
    float x = 0;
    float y = 0;
    std::string text;
    const TextFormat* format = nullptr;
};

// An underline to draw: from (x, y), `width` long, in a packed colour.
struct TextUnderline {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t colour = 0;
};

// A text field of the game's engine (node type 7): plain text or a text flow of styled runs, laid
// out into lines (with word wrap, alignment and scrolling) and placed as draw items, with a
// graphics of its own for border, background and underlines. The render walk lays it out when it
// changed and rasterises it into a texture kept here. Main thread only.
class TextNode final : public DisplayNode {
public:
    // Property numbers of command 151.
    enum Property : int32_t {
        PropertyFontSize = 0,
        PropertyLineSpacing = 1,
        PropertyTextColor = 2,
        PropertyTextFieldWidth = 3,
        PropertyTextFieldHeight = 4,
        PropertyTextWidth = 5,
        PropertyLinesHeight = 6,
        PropertyFontFamily = 7,
        PropertyTextAlign = 8,
        PropertyVerticalAlign = 9,
        PropertyText = 10,
        PropertyBold = 11,
        PropertyItalic = 12,
        PropertyWordWrap = 13,
        PropertyMaxChars = 15,
        PropertyType = 16,
        PropertyStrokeColor = 17,
        PropertyStroke = 18,
        PropertyScrollV = 19,
        PropertyNumLines = 20,
        PropertyMultiline = 21,
        PropertyBorder = 22,
        PropertyBorderColor = 23,
        PropertyBackground = 24,
        PropertyBackgroundColor = 25,
        PropertyInputType = 26,
        PropertyTextFlow = 27,
    };
    static constexpr int32_t kAlignRight = 1;
    static constexpr int32_t kAlignCenter = 2;
    static constexpr int32_t kVerticalBottom = 1;
    static constexpr int32_t kVerticalMiddle = 2;
    static constexpr int32_t kTypeInput = 1;

    TextNode();
    ~TextNode() override;

    bool isTyping() const { return m_isTyping; }
    // Command 137.
    void setIsTyping(bool value);
    // Command 151: property `property` with its payload words (bounded to them).
    void setProperty(int32_t property, CommandReader& payload);
    // Command 149: lay out and rasterise again at the next render.
    void dispose();

    // 1: lay out and rasterise at the next render; -1 at creation (nothing to show yet).
    int32_t changed() const { return m_changed; }
    void setChanged(int32_t value) { m_changed = value; }
    bool layoutDirty() const { return m_layoutDirty; }
    bool hasRaster() const { return m_hasRaster; }
    void setHasRaster(bool value) { m_hasRaster = value; }
    CoreObject* texture() const { return m_texture.get(); }
    void setTexture(ObjectRef<CoreObject> texture) { m_texture = std::move(texture); }

    // ---- properties
    float fontSize() const { return m_fontSize; }
    int32_t lineSpacing() const { return m_lineSpacing; }
    int32_t textColor() const { return m_textColor; }
    float textFieldWidth() const { return m_textFieldWidth; }
    float textFieldHeight() const { return m_textFieldHeight; }
    const std::string& fontFamily() const { return m_fontFamily; }
    int32_t textAlign() const { return m_textAlign; }
    int32_t verticalAlign() const { return m_verticalAlign; }
    bool wordWrap() const { return m_wordWrap >= 1; }
    int32_t type() const { return m_type; }
    bool multiline() const { return m_multiline != 0; }
    int32_t strokeColor() const { return m_strokeColor; }
    float stroke() const { return m_stroke; }
    int32_t numLines() const { return m_numLines; }
    const std::vector<TextElement>& elements() const { return m_elements; }
    const TextFormat& defaultFormat() const { return m_defaultFormat; }

    // ---- layout
    // Lays the text out into lines when the layout is dirty.
    void getLinesArr();
    const std::vector<TextLine>& lines() const { return m_lines; }
    // The widest line; the height of the lines with their spacing (the font size for a single-line
    // input field).
    float textWidth();
    float textHeight();
    // Places the lines as draw items, builds the decorations and the rasterised area.
    void updateLayout();
    const std::vector<TextDrawItem>& drawItems() const { return m_drawItems; }
    const std::vector<TextUnderline>& underlines() const { return m_underlines; }
    // Border, background and underlines; none when the field has none of them.
    GraphicsNode* decorations() const { return m_decorations.get(); }
    // The rasterised area in node units: x and y the top-left corner, width and height its right
    // and bottom edges.
    const Rect& textRect() const { return m_textRect; }
    // The font a format draws and measures with: its family (or the node's) through the custom
    // fonts.
    std::string fontFor(const TextFormat& format) const;
    // A format's size, bold and italic with the node's defaults filled in.
    float sizeOf(const TextFormat& format) const;

    float width() const override;
    float height() const override;
    void setWidth(float value) override;
    void setHeight(float value) override;
    void measureContentBounds(Rect& rect) override;

    // The byte offsets at which word wrap may break `text` (the first is 0, the last its length):
    // before white space and at ASCII word boundaries, never before closing punctuation.
    static std::vector<size_t> breakPositions(const std::string& text);
    // A script colour packed as RGBA: -1 is unset (0).
    static int32_t packTextColour(int32_t rgb);

private:
    void refreshDefaultFormat();
    void setTextFlow(CommandReader& payload);
    void placeLines();
    void buildDecorations();
    void layOutElement(const TextElement& element, float fieldWidth);
    void openLine();
    void endLine();
    void appendSegment(std::string text, const TextFormat& format, float width);
    float measure(const std::string& text, const TextFormat& format) const;

    bool m_isTyping = false;
    int32_t m_changed = -1;
    bool m_layoutDirty = false;
    bool m_hasRaster = true;
    ObjectRef<CoreObject> m_texture;

    float m_fontSize = 30;
    int32_t m_lineSpacing = 0;
    int32_t m_textColor = static_cast<int32_t>(0xFFFFFFFF);
    float m_textFieldWidth = -1;
    float m_textFieldHeight = -1;
    float m_textWidth = 0;
    float m_linesHeight = 0;
    std::string m_fontFamily = "Arial";
    int32_t m_textAlign = 0;
    int32_t m_verticalAlign = 0;
    int32_t m_bold = 0;
    int32_t m_italic = 0;
    int32_t m_wordWrap = 0;
    int32_t m_maxChars = 0;
    int32_t m_type = 0;
    int32_t m_strokeColor = 0;
    float m_stroke = 0;
    int32_t m_scrollV = 0;
    int32_t m_numLines = 0;
    int32_t m_multiline = 0;
    int32_t m_border = 0;
    int32_t m_borderColor = 0;
    int32_t m_background = 0;
    int32_t m_backgroundColor = 0xFFFFFF;
    int32_t m_inputType = 0;

    TextFormat m_defaultFormat;
    std::vector<TextElement> m_elements;
    std::vector<TextLine> m_lines;
    std::vector<TextDrawItem> m_drawItems;
    std::vector<TextUnderline> m_underlines;
    std::unique_ptr<GraphicsNode> m_decorations;
    Rect m_textRect;
    // Layout state of getLinesArr.
    bool m_lineOpen = false;
    float m_lineX = 0;
    std::deque<size_t> m_breaks;
};

}  // namespace tavix
