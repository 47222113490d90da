#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace tavix::demo {

// Small pictures the demo servers draw for themselves (avatars, badges, goods icons).
namespace DemoPictures {

// A picture `width` x `height` points drawn at 2 pixels a point, as PNG bytes.
std::string drawPng(int width, int height, const std::function<void(cairo_t*)>& draw);
// A closed rounded rectangle path.
void roundedRect(cairo_t* cairo, double x, double y, double w, double h, double r);
// Centres `text` (UTF-8, Chinese glyphs too) on (cx, cy) in white bold of `size`.
void centredText(cairo_t* cairo, const char* text, double cx, double cy, double size);
// A goods icon `side` points square: a rounded tile of the colour (r, g, b) with a white rim and
// `glyph` on it, as PNG bytes.
std::string goodsIcon(int side, double cornerRadius, const char* glyph, double glyphSize, double r, double g, double b);

}  // namespace DemoPictures

}  // namespace tavix::demo
