#pragma once

#include <cstdint>
#include <vector>

typedef struct _PangoFont PangoFont;

namespace oskit::text {

// A font at one size as a laid-out line used it, kept alive while this handle lives, and its
// glyphs drawn one by one. Main thread only.
class GlyphFace {
public:
    GlyphFace() = default;
    // Takes a reference on `font`.
    explicit GlyphFace(PangoFont* font);
    ~GlyphFace();
    GlyphFace(const GlyphFace& other);
    GlyphFace& operator=(const GlyphFace& other);
    GlyphFace(GlyphFace&& other) noexcept;
    GlyphFace& operator=(GlyphFace&& other) noexcept;

    // Tells faces apart; no two live faces share one.
    const void* id() const { return m_font; }
    explicit operator bool() const { return m_font != nullptr; }

    // One glyph drawn in white with its origin on a whole pixel, as a line draws it: one coverage
    // byte a pixel, top row first, with a clear border of one pixel all round. (left, top) is where
    // the block's top-left corner lies from the glyph's origin (y down).
    struct Image {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> coverage;
    };
    // False when the glyph has colours of its own (a colour emoji), is larger than `largestSide`
    // on a side, or cannot be drawn. A glyph without ink gives an empty image and true.
    bool rasterise(uint32_t glyph, int largestSide, Image& out) const;

private:
    PangoFont* m_font = nullptr;
};

// A glyph of a line and its origin from the line's pen origin, in pixels (y down).
struct PlacedGlyph {
    uint32_t glyph = 0;
    float x = 0;
    float y = 0;
};

// The glyphs a line draws in one face, in drawing order.
struct GlyphRun {
    GlyphFace face;
    std::vector<PlacedGlyph> glyphs;
};

}  // namespace oskit::text
