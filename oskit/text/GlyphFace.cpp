/*
 * Keeps one counted reference to a pango font and draws single glyphs of it through the font's
 * cairo scaled font. Copies take a reference of their own, moves hand the one reference over, and
 * the destructor releases it. rasterise draws the glyph in white onto a transparent ARGB32 block
 * sized to its ink plus a one-pixel border. It then turns the pixels into coverage bytes,
 * rejecting the glyph when any pixel's colour channels differ from its alpha.
 */
#include "oskit/text/GlyphFace.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace oskit::text {

GlyphFace::GlyphFace(PangoFont* font) : m_font(font) {
    if (m_font) {
        g_object_ref(m_font);
    }
}

GlyphFace::~GlyphFace() {
    if (m_font) {
        g_object_unref(m_font);
    }
}

// Delegates to the pointer constructor, so each copy takes a reference of its own.
GlyphFace::GlyphFace(const GlyphFace& other) : GlyphFace(other.m_font) {}

// The temporary takes its new reference before the swap and releases the old font when it goes out
// of scope, so assigning a face to itself leaves the count unchanged.
GlyphFace& GlyphFace::operator=(const GlyphFace& other) {
    GlyphFace copy(other);
    std::swap(m_font, copy.m_font);
    return *this;
}

GlyphFace::GlyphFace(GlyphFace&& other) noexcept : m_font(std::exchange(other.m_font, nullptr)) {}

GlyphFace& GlyphFace::operator=(GlyphFace&& other) noexcept {
    // The swap hands this face's old font to `other`, which releases it when it is destroyed.
    std::swap(m_font, other.m_font);
    return *this;
}

bool GlyphFace::rasterise(uint32_t glyph, int largestSide, Image& out) const {
    // Cleared first so that every false return leaves an empty image.
    out = Image();
    if (!m_font || !PANGO_IS_CAIRO_FONT(m_font)) {
        return false;
    }
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(m_font));
    if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    cairo_glyph_t shape{glyph, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &shape, 1, &extents);
    // A glyph without ink, such as a space, succeeds with the empty image.
    if (extents.width <= 0 || extents.height <= 0) {
        return true;
    }
    // Example: x_bearing 0.3 and width 5.2 give left floor(0.3)-1 = -1 and right ceil(5.5)+1 = 7,
    // so the block is 8 pixels wide with a clear pixel on each side.
    const double left = std::floor(extents.x_bearing) - 1;
    const double top = std::floor(extents.y_bearing) - 1;
    const double right = std::ceil(extents.x_bearing + extents.width) + 1;
    const double bottom = std::ceil(extents.y_bearing + extents.height) + 1;
    if (!(right - left <= largestSide && bottom - top <= largestSide)) {
        return false;
    }
    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // The zero-filled vector is transparent black; a stride of width * 4 fits ARGB32, whose rows
    // are four bytes a pixel.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cairo = cairo_create(surface);
    cairo_set_scaled_font(cairo, scaled);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    // Moving the origin by (-left, -top) puts the block's top-left corner at pixel (0, 0).
    shape.x = -left;
    shape.y = -top;
    cairo_show_glyphs(cairo, &shape, 1);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Drawn in white, a glyph's premultiplied pixels have equal channels; others carry colours.
    out.coverage.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t word = pixels[i];
        const uint8_t alpha = static_cast<uint8_t>(word >> 24);
        if (static_cast<uint8_t>(word >> 16) != alpha || static_cast<uint8_t>(word >> 8) != alpha ||
            static_cast<uint8_t>(word) != alpha) {
            out = Image();
            return false;
        }
        out.coverage[i] = alpha;
    }
    out.left = static_cast<int>(left);
    out.top = static_cast<int>(top);
    out.width = width;
    out.height = height;
    return true;
}

}  // namespace oskit::text
