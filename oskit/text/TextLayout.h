#pragma once

#include <functional>
#include <string>

#include "oskit/text/Font.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace oskit::text {

enum class TextAlignment { Left, Center, Right };

// How text that does not fit is broken or cut (NSLineBreakMode).
enum class LineBreak { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct TextSize {
    double width = 0;
    double height = 0;
};

// One paragraph of styled text laid out by pango, measured and drawn in points. Owns its layout.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    void setText(const std::string& utf8);
    void setFont(const Font& font);
    // Gives the bytes [start, end) of the text (set before) a font of their own.
    void setFontOfRange(std::size_t start, std::size_t end, const Font& font);
    // The width lines break at (or are cut at); 0 or less for no limit.
    void setWidth(double width);
    void setAlignment(TextAlignment alignment);
    // 0: as many lines as the text needs. More than 0: at most that many, the last one cut as
    // `lineBreak` says (wrapping modes end the last line with an ellipsis).
    void setLineBreak(LineBreak lineBreak, int maxLines);
    // Extra room between lines, in points (NSParagraphStyle's lineSpacing).
    void setLineSpacing(double spacing);

    // The size the laid-out text covers (logical extents).
    TextSize size() const;
    int lineCount() const;
    // The height from the top to the bottom of line `lines` (all of it when there are fewer lines).
    double heightOfLines(int lines) const;
    // Characters the fonts had no glyph for (boxes); 0 when every character can be shown.
    int unknownGlyphCount() const;
    // The x offset of the caret before byte `utf8Index`, and the line's top and height.
    void caret(int utf8Index, double& x, double& y, double& height) const;
    // The caret position (a byte offset at a character boundary) nearest to the point (x, y).
    int indexAt(double x, double y) const;
    // The word around byte `utf8Index` as [start, end) byte offsets; start == end between words.
    void wordAt(int utf8Index, int& start, int& end) const;
    // Calls `rect` for each line's part of the bytes [start, end): x, y, width, height.
    void forEachRangeRect(int start, int end,
                          const std::function<void(double, double, double, double)>& rect) const;

    // Draws with the top-left corner of the layout at (x, y) in the cairo context's user space.
    void draw(cairo_t* cairo, double x, double y, double r, double g, double b, double a) const;

    PangoLayout* pango() const { return m_layout; }

private:
    PangoLayout* m_layout;
};

// The height of one line of `font` (UIFont's lineHeight).
double lineHeight(const Font& font);

// The UTF-8 byte offset of UTF-16 unit `index` in `utf8` (clamped to the text), and back.
std::size_t utf8OffsetOfUtf16Index(const std::string& utf8, std::size_t index);
std::size_t utf16Length(const std::string& utf8);
// The UTF-8 bytes of one code point (U+FFFD for a surrogate or a value past U+10FFFF).
std::string utf8FromCodePoint(char32_t cp);

}  // namespace oskit::text
