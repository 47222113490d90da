/*
 * Wraps one PangoLayout made on a context from FontLibrary and converts between pango units and
 * points by PANGO_SCALE. The setters write text, fonts, width, alignment, spacing and line limits
 * straight into the layout. The queries (size, caret, hit testing, word and range geometry) read
 * the layout pango builds from those settings. Free helpers convert between UTF-8 byte offsets and
 * UTF-16 unit counts and encode single code points.
 */
#include "oskit/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <vector>

#include "oskit/text/FontLibrary.h"

namespace oskit::text {

TextLayout::TextLayout() {
    PangoContext* context = FontLibrary::createContext();
    // The layout takes its own reference on the context, so the creator's reference is dropped at
    // once.
    m_layout = pango_layout_new(context);
    g_object_unref(context);
    // Words wrap, and a word wider than the width breaks between characters; setLineBreak can
    // change this later.
    pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
}

TextLayout::~TextLayout() {
    g_object_unref(m_layout);
}

void TextLayout::setText(const std::string& utf8) {
    pango_layout_set_text(m_layout, utf8.c_str(), -1);
}

void TextLayout::setFont(const Font& font) {
    const FontDescriptionPtr description = makeFontDescription(font);
    pango_layout_set_font_description(m_layout, description.get());
}

void TextLayout::setFontOfRange(std::size_t start, std::size_t end, const Font& font) {
    const FontDescriptionPtr description = makeFontDescription(font);
    PangoAttrList* list = pango_attr_list_new();
    // The attribute takes its own copy of the description, so the smart pointer may free the
    // original at scope end.
    PangoAttribute* attribute = pango_attr_font_desc_new(description.get());
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
    // This replaces the layout's whole attribute list, so only the range from the latest call
    // keeps a font of its own.
    pango_layout_set_attributes(m_layout, list);
    pango_attr_list_unref(list);
}

void TextLayout::setWidth(double width) {
    // Example: 100.5 points becomes 102912 pango units; -1 tells pango not to wrap or cut at any
    // width.
    pango_layout_set_width(m_layout, width > 0 ? static_cast<int>(width * PANGO_SCALE) : -1);
}

void TextLayout::setLineSpacing(double spacing) {
    pango_layout_set_spacing(m_layout, static_cast<int>(std::max(0.0, spacing) * PANGO_SCALE));
}

void TextLayout::setAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Left:
            pango_layout_set_alignment(m_layout, PANGO_ALIGN_LEFT);
            break;
        case TextAlignment::Center:
            pango_layout_set_alignment(m_layout, PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::Right:
            pango_layout_set_alignment(m_layout, PANGO_ALIGN_RIGHT);
            break;
    }
}

void TextLayout::setLineBreak(LineBreak lineBreak, int maxLines) {
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    PangoWrapMode wrap = PANGO_WRAP_WORD_CHAR;
    switch (lineBreak) {
        case LineBreak::WordWrap:
            ellipsize = maxLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE;
            break;
        case LineBreak::CharWrap:
            wrap = PANGO_WRAP_CHAR;
            ellipsize = maxLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE;
            break;
        case LineBreak::Clip:
            break;
        case LineBreak::TruncateHead:
            ellipsize = PANGO_ELLIPSIZE_START;
            break;
        case LineBreak::TruncateTail:
            ellipsize = PANGO_ELLIPSIZE_END;
            break;
        case LineBreak::TruncateMiddle:
            ellipsize = PANGO_ELLIPSIZE_MIDDLE;
            break;
    }
    pango_layout_set_wrap(m_layout, wrap);
    pango_layout_set_ellipsize(m_layout, ellipsize);
    // A negative height is a line count for pango; -1 with ellipsizing keeps a single line.
    pango_layout_set_height(m_layout, maxLines > 0 ? -maxLines : -1);
    // With no line limit, every mode stops ellipsizing, including the truncating ones, and the
    // text takes as many lines as it needs.
    if (maxLines <= 0) {
        pango_layout_set_ellipsize(m_layout, PANGO_ELLIPSIZE_NONE);
    }
}

TextSize TextLayout::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    return TextSize{static_cast<double>(logical.width) / PANGO_SCALE,
                    static_cast<double>(logical.height) / PANGO_SCALE};
}

int TextLayout::lineCount() const {
    return pango_layout_get_line_count(m_layout);
}

double TextLayout::heightOfLines(int lines) const {
    // Counts of zero or below, and counts that reach the layout's line count, fall back to the
    // whole layout's height.
    if (lines <= 0 || lines >= lineCount()) {
        return size().height;
    }
    PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
    for (int line = 1; line < lines && pango_layout_iter_next_line(iter); ++line) {
    }
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    pango_layout_iter_free(iter);
    return static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
}

int TextLayout::unknownGlyphCount() const {
    return pango_layout_get_unknown_glyphs_count(m_layout);
}

void TextLayout::caret(int utf8Index, double& x, double& y, double& height) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(m_layout, utf8Index, &strong, nullptr);
    x = static_cast<double>(strong.x) / PANGO_SCALE;
    y = static_cast<double>(strong.y) / PANGO_SCALE;
    height = static_cast<double>(strong.height) / PANGO_SCALE;
}

int TextLayout::indexAt(double x, double y) const {
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(m_layout, static_cast<int>(x * PANGO_SCALE), static_cast<int>(y * PANGO_SCALE),
                             &index, &trailing);
    // `trailing` counts characters past `index`: the caret goes after the character's nearer half.
    const char* text = pango_layout_get_text(m_layout);
    const char* at = text + index;
    // Stops at the terminating byte, so a trailing count past the text's end gives the text's
    // length.
    for (; trailing > 0 && *at != '\0'; --trailing) {
        at = g_utf8_next_char(at);
    }
    return static_cast<int>(at - text);
}

void TextLayout::wordAt(int utf8Index, int& start, int& end) const {
    const char* text = pango_layout_get_text(m_layout);
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(m_layout, &count);
    // Attributes are per character position: count = characters + 1.
    const long chars = count - 1;
    // Byte offset to character offset, clamped so a caret past the end still indexes the attribute
    // array.
    const long at = std::clamp<long>(g_utf8_pointer_to_offset(text, text + utf8Index), 0, chars);
    // The word each character belongs to (its first character), or -1 between words. At a position
    // that both ends one word and starts the next (as between ideographs) the new word wins.
    std::vector<long> wordOf(static_cast<std::size_t>(std::max(chars, 0L)), -1);
    long current = -1;
    for (long i = 0; i < chars; ++i) {
        // The end check comes before the start check so that a position holding both marks opens
        // the new word.
        if (attrs[i].is_word_end) {
            current = -1;
        }
        if (attrs[i].is_word_start) {
            current = i;
        }
        wordOf[static_cast<std::size_t>(i)] = current;
    }
    // The character after the caret, else the one before it (a caret at the end of a word).
    long first = -1;
    if (at < chars) {
        first = wordOf[static_cast<std::size_t>(at)];
    }
    // Example: in "ab cd" with the caret at 2, wordOf[2] is -1, so wordOf[1] = 0 is taken and the
    // word is bytes [0, 2).
    if (first < 0 && at > 0) {
        first = wordOf[static_cast<std::size_t>(at - 1)];
    }
    if (first < 0) {
        start = end = utf8Index;
        return;
    }
    long last = first + 1;
    // The word ends at the first position from first+1 that is marked a word end, or at the text's
    // end.
    while (last < chars && !attrs[last].is_word_end) {
        ++last;
    }
    start = static_cast<int>(g_utf8_offset_to_pointer(text, first) - text);
    end = static_cast<int>(g_utf8_offset_to_pointer(text, last) - text);
}

void TextLayout::forEachRangeRect(int start, int end,
                                  const std::function<void(double, double, double, double)>& rect) const {
    if (end <= start) {
        return;
    }
    PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
    // A continue in a do-while still jumps to the condition, so lines outside the range still
    // advance the iterator.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        const int lineStart = line->start_index;
        const int lineEnd = line->start_index + line->length;
        const int from = std::max(start, lineStart);
        const int to = std::min(end, lineEnd);
        if (from >= to) {
            continue;
        }
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int* ranges = nullptr;
        int rangeCount = 0;
        // Pango gives start and end x pairs, more than one when bidirectional text splits the
        // range; the array is freed with g_free below.
        pango_layout_line_get_x_ranges(line, from, to, &ranges, &rangeCount);
        for (int i = 0; i < rangeCount; ++i) {
            rect(static_cast<double>(ranges[2 * i]) / PANGO_SCALE,
                 static_cast<double>(logical.y) / PANGO_SCALE,
                 static_cast<double>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                 static_cast<double>(logical.height) / PANGO_SCALE);
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

void TextLayout::draw(cairo_t* cairo, double x, double y, double r, double g, double b, double a) const {
    // Saving and restoring keeps the source colour and current point from leaking into the
    // caller's context.
    cairo_save(cairo);
    cairo_set_source_rgba(cairo, r, g, b, a);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, m_layout);
    cairo_restore(cairo);
}

double lineHeight(const Font& font) {
    TextLayout layout;
    layout.setFont(font);
    // One space is enough to get one line's logical height for the font.
    layout.setText(" ");
    return layout.size().height;
}

// Each character counts one UTF-16 unit, or two when its lead byte starts a four-byte sequence.
// Example: for "aé😀" (bytes 1+2+4), index 2 gives byte 3; index 3 falls inside the surrogate pair
// and steps past it to byte 7.
std::size_t utf8OffsetOfUtf16Index(const std::string& utf8, std::size_t index) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < utf8.size() && units < index) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    // Clamps to the text's length when the loop stepped past the final byte.
    return i < utf8.size() ? i : utf8.size();
}

std::size_t utf16Length(const std::string& utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::string utf8FromCodePoint(char32_t cp) {
    // Surrogates cannot be encoded in UTF-8 and values past U+10FFFF are outside Unicode, so both
    // become U+FFFD.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        cp = 0xFFFD;
    }
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace oskit::text
