#include "oskit/text/TextLine.h"

#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "oskit/text/FontLibrary.h"

namespace oskit::text {

namespace {

double fromPango(int value) {
    return static_cast<double>(value) / PANGO_SCALE;
}

// The OS/2 table's typographic ascender over the units per em, or a negative number when the
// font has none.
double typoAscentPerEm(PangoContext* context, const PangoFontDescription* description) {
    // The loaded font is a new reference, released before returning.
    PangoFont* font = pango_context_load_font(context, description);
    if (!font) {
        return -1;
    }
    double perEm = -1;
    hb_font_t* hbFont = pango_font_get_hb_font(font);
    hb_face_t* face = hbFont ? hb_font_get_face(hbFont) : nullptr;
    if (face) {
        hb_blob_t* table = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
        unsigned int length = 0;
        const char* bytes = hb_blob_get_data(table, &length);
        constexpr unsigned int kTypoAscender = 68;  // int16, big-endian
        const unsigned int upem = hb_face_get_upem(face);
        // The table must reach the two bytes at the offset, and a zero units-per-em would divide
        // by zero; either failure leaves -1.
        if (bytes && length >= kTypoAscender + 2 && upem > 0) {
            const auto high = static_cast<uint8_t>(bytes[kTypoAscender]);
            const auto low = static_cast<uint8_t>(bytes[kTypoAscender + 1]);
            // The two bytes are joined big-endian and read as signed, so a negative ascender gives
            // a negative ratio, which setFont treats as unusable.
            const auto ascender = static_cast<int16_t>((high << 8) | low);
            perEm = static_cast<double>(ascender) / upem;
        }
        hb_blob_destroy(table);
    }
    g_object_unref(font);
    return perEm;
}

}  // namespace

TextLine::TextLine() {
    PangoContext* context = FontLibrary::createContext();
    m_layout = pango_layout_new(context);
    g_object_unref(context);
    pango_layout_set_single_paragraph_mode(m_layout, TRUE);
}

TextLine::~TextLine() {
    g_object_unref(m_layout);
}

void TextLine::setFont(const std::string& family, double size, bool bold, bool italic) {
    m_family = FontLibrary::matchFamily(family, bold, italic);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, m_family.c_str());
    // Pango takes absolute sizes in pango units; the clamp keeps sizes within 1/1024 to 4096
    // pixels.
    pango_font_description_set_absolute_size(description, std::clamp(size, 1.0 / 1024, 4096.0) * PANGO_SCALE);
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(m_layout, description);
    PangoContext* context = pango_layout_get_context(m_layout);
    // Metrics for the description as a whole; a null language lets pango use its default.
    PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
    m_ascent = fromPango(pango_font_metrics_get_ascent(metrics));
    m_descent = fromPango(pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    const double emSize = std::clamp(size, 1.0 / 1024, 4096.0);
    const double perEm = typoAscentPerEm(context, description);
    // Without a usable typographic ascender, the ascent and descent share the em in proportion.
    const double sum = m_ascent + m_descent;
    // Example: perEm 0.8 at size 16 gives 12.8. Without it, ascent 12 and descent 4 at size 20
    // give 20 * 12 / 16 = 15; with neither, 0.8 of the em is used.
    m_emAscent = perEm > 0 && perEm <= 1 ? perEm * emSize : sum > 0 ? emSize * m_ascent / sum : emSize * 0.8;
    pango_font_description_free(description);
}

void TextLine::setText(const std::string& utf8) {
    std::string text = utf8;
    for (char& c : text) {
        // Replacing single bytes keeps UTF-8 intact, since ASCII bytes never occur inside
        // multi-byte sequences.
        if (c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v') {
            c = ' ';
        }
    }
    // Pango takes an int length, so the byte count is capped at INT32_MAX.
    pango_layout_set_text(m_layout, text.data(), static_cast<int>(std::min<size_t>(text.size(), INT32_MAX)));
}

double TextLine::width() const {
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    return fromPango(logical.width);
}

double TextLine::prefixWidth(size_t bytes) const {
    PangoRectangle position;
    pango_layout_index_to_pos(m_layout, static_cast<int>(bytes), &position);
    // The position box can have a negative width in right-to-left runs, so the smaller of its two
    // x edges is taken.
    return fromPango(std::min(position.x, position.x + position.width));
}

std::vector<size_t> TextLine::characterStarts() const {
    const char* text = pango_layout_get_text(m_layout);
    int count = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(m_layout, &count);
    std::vector<size_t> starts;
    const char* at = text;
    // There is one attribute per character position plus one for the end; the pointer advances one
    // code point each step and holds at the terminating byte.
    for (int i = 0; i < count; ++i) {
        if (attributes[i].is_cursor_position) {
            starts.push_back(static_cast<size_t>(at - text));
        }
        if (*at) {
            at = g_utf8_next_char(at);
        }
    }
    // Ensures the list ends with the text's length, even for empty text.
    if (starts.empty() || starts.back() != std::strlen(text)) {
        starts.push_back(std::strlen(text));
    }
    return starts;
}

int TextLine::glyphCount() const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, 0);
    int glyphs = 0;
    for (GSList* run = line ? line->runs : nullptr; run; run = run->next) {
        glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
    }
    return glyphs;
}

TextLine::Box TextLine::bounds() const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, 0);
    // Starts as the advance box from ascent to descent at x 0, so an empty line still has its
    // vertical extent.
    Box box{0, -m_ascent, 0, m_descent};
    if (!line) {
        return box;
    }
    PangoRectangle ink, logical;
    pango_layout_line_get_extents(line, &ink, &logical);
    box.right = fromPango(logical.x + logical.width);
    box.left = std::min(box.left, fromPango(logical.x));
    // Ink is merged only when there is some, so a line of spaces keeps the advance box alone.
    if (ink.width > 0 && ink.height > 0) {
        box.left = std::min(box.left, fromPango(ink.x));
        box.top = std::min(box.top, fromPango(ink.y));
        box.right = std::max(box.right, fromPango(ink.x + ink.width));
        box.bottom = std::max(box.bottom, fromPango(ink.y + ink.height));
    }
    return box;
}

TextLine::Box TextLine::inkBounds() const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, 0);
    if (!line) {
        return {};
    }
    PangoRectangle ink;
    pango_layout_line_get_extents(line, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) {
        return {};
    }
    return {fromPango(ink.x), fromPango(ink.y), fromPango(ink.x + ink.width), fromPango(ink.y + ink.height)};
}

bool TextLine::glyphRuns(std::vector<GlyphRun>& out) const {
    out.clear();
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, 0);
    // Runs follow one another from the pen origin, each glyph at its run's pen plus its offsets.
    int pen = 0;
    for (GSList* item = line ? line->runs : nullptr; item; item = item->next) {
        const auto* run = static_cast<const PangoGlyphItem*>(item->data);
        const PangoGlyphString* glyphs = run->glyphs;
        GlyphRun placed;
        placed.face = GlyphFace(run->item->analysis.font);
        placed.glyphs.reserve(static_cast<size_t>(glyphs->num_glyphs));
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& info = glyphs->glyphs[i];
            // A glyph no font has cannot be drawn by a GlyphFace, so the whole result is dropped
            // and false tells the caller to use draw().
            if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                out.clear();
                return false;
            }
            // Empty glyphs are not listed but still advance the pen below.
            if (info.glyph != PANGO_GLYPH_EMPTY) {
                placed.glyphs.push_back({info.glyph,
                                         static_cast<float>(fromPango(pen + info.geometry.x_offset)),
                                         static_cast<float>(fromPango(info.geometry.y_offset))});
            }
            pen += info.geometry.width;
        }
        out.push_back(std::move(placed));
    }
    return true;
}

bool TextLine::draw(uint8_t* pixels, int width, int height, double x, double baseline, uint8_t r, uint8_t g,
                    uint8_t b, bool stroke, double strokeWidth) const {
    // The caller's block must hold width * height * 4 bytes, one row after another with no
    // padding.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, r / 255.0, g / 255.0, b / 255.0);
    cairo_move_to(cairo, x, baseline);
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, 0);
    if (line) {
        if (stroke) {
            // Stroking builds the glyph outlines as a path and strokes it; filling shows the line
            // with the source colour.
            pango_cairo_layout_line_path(cairo, line);
            cairo_set_line_width(cairo, strokeWidth);
            cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cairo);
        } else {
            pango_cairo_show_layout_line(cairo, line);
        }
    }
    cairo_destroy(cairo);
    // The flush makes cairo's drawing land in `pixels` before the bytes are reordered.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Cairo's pixels are 32-bit words A R G B in native order: make them R, G, B, A bytes.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        // Each word is copied out before its four bytes are overwritten, so the reorder can work
        // in place.
        std::memcpy(&word, pixels + i * 4, 4);
        pixels[i * 4 + 0] = static_cast<uint8_t>(word >> 16);
        pixels[i * 4 + 1] = static_cast<uint8_t>(word >> 8);
        pixels[i * 4 + 2] = static_cast<uint8_t>(word);
        pixels[i * 4 + 3] = static_cast<uint8_t>(word >> 24);
    }
    return true;
}

}  // namespace oskit::text
