/*
 * Renders small PNG pictures with cairo. drawPng makes an image surface at twice the requested
 * size and scales the context by 2, so the caller's drawing works in points, then runs that
 * drawing and streams the PNG into a string. roundedRect and centredText are path and text helpers
 * for those drawing callbacks, and goodsIcon combines them into a rimmed tile with a glyph.
 */
#include "tools/tavix-demo-servers/DemoPictures.h"

#include <cmath>

namespace tavix::demo::DemoPictures {

namespace {

// Cairo's PNG stream writer calls this for each chunk; the closure is the output string, and
// success is returned every time.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string drawPng(int width, int height, const std::function<void(cairo_t*)>& draw) {
    // A 60 x 40 point picture becomes a 120 x 80 pixel surface.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * 2, height * 2);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, 2, 2);
    draw(cairo);
    cairo_destroy(cairo);
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    // The surface is destroyed only after its bytes have been appended to the string.
    cairo_surface_destroy(surface);
    return png;
}

void roundedRect(cairo_t* cairo, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cairo);
    // In cairo's y-down space the arcs run clockwise from the top-right corner, and each is joined
    // to the previous one by a straight edge; r at most half of w and h keeps the corners from
    // overlapping.
    cairo_arc(cairo, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cairo, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cairo, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cairo, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

void centredText(cairo_t* cairo, const char* text, double cx, double cy, double size) {
    // Cairo's simple text API does no font fallback: name a face that has the Chinese glyphs too.
    cairo_select_font_face(cairo, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cairo, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, text, &extents);
    // Subtracting the bearings centres the ink box on the point, not the text origin.
    cairo_move_to(cairo, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_show_text(cairo, text);
}

std::string goodsIcon(int side, double cornerRadius, const char* glyph, double glyphSize, double r, double g, double b) {
    return drawPng(side, side, [&](cairo_t* cairo) {
        // A 56-point icon gets a 4-point inset and a 48-point tile; fill_preserve keeps the path
        // so the white rim strokes the same outline.
        const double inset = side / 14.0;
        roundedRect(cairo, inset, inset, side - 2 * inset, side - 2 * inset, cornerRadius);
        cairo_set_source_rgb(cairo, r, g, b);
        cairo_fill_preserve(cairo);
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_set_line_width(cairo, 2);
        cairo_stroke(cairo);
        centredText(cairo, glyph, side / 2.0, side / 2.0, glyphSize);
    });
}

}  // namespace tavix::demo::DemoPictures
