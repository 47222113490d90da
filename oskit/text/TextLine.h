#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "oskit/text/GlyphFace.h"

typedef struct _PangoLayout PangoLayout;

namespace oskit::text {

// One line of canvas-style text in one font: laid out by pango, measured, and drawn into an RGBA
// pixel block with cairo. Sizes are pixels. The family is matched through fontconfig as one plain
// name (never parsed as a list or a description), and the text is plain text (never markup);
// line breaks and tabs in it are laid out as spaces, as a canvas does. Main thread only.
class TextLine {
public:
    TextLine();
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    // `family` as requested (it is resolved here); size in pixels, at least 1/1024 of a pixel.
    void setFont(const std::string& family, double size, bool bold, bool italic);
    // The installed family the font resolved to.
    const std::string& family() const { return m_family; }
    void setText(const std::string& utf8);

    // The font's ascent and descent (both positive), from its metrics.
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    // The top of the em box above the baseline: the font's typographic ascent in em units times
    // the size (browsers set "top" and "middle" text by this box).
    double emAscent() const { return m_emAscent; }
    // The advance width of the whole line.
    double width() const;
    // The pen position after the first `bytes` bytes of the text (the width of that prefix).
    double prefixWidth(size_t bytes) const;
    // Byte offsets where a user-perceived character starts, ending with the text's length.
    std::vector<size_t> characterStarts() const;
    int glyphCount() const;

    // What the line covers around its pen origin (x right, y down, the baseline at y 0): the union
    // of the inked area and the advance box from ascent to descent.
    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    Box bounds() const;
    // The inked area alone around the pen origin (all zero when nothing is inked, as for spaces).
    Box inkBounds() const;

    // The line's glyphs as drawing places them, run by run; false when the line has something only
    // draw() shows (the box of a character no font has).
    bool glyphRuns(std::vector<GlyphRun>& out) const;

    // Draws the line into `pixels` (width x height premultiplied RGBA, top row first) with its pen
    // origin at (x, baseline): filled, or with `strokeWidth` round-joined outlines. False when the
    // block cannot be drawn into.
    bool draw(uint8_t* pixels, int width, int height, double x, double baseline, uint8_t r, uint8_t g,
              uint8_t b, bool stroke, double strokeWidth) const;

private:
    PangoLayout* m_layout;
    std::string m_family;
    double m_ascent = 0;
    double m_descent = 0;
    double m_emAscent = 0;
};

}  // namespace oskit::text
