#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/render/vector/RenderParams.h"
#include "runtime/render/vector/Transform2D.h"

namespace tavix {

class Font;

enum TextAlign : int32_t { TextAlignLeft = 0, TextAlignCenter = 1, TextAlignRight = 2 };
enum TextBaseline : int32_t {
    TextBaselineAlphabetic = 0,
    TextBaselineTop = 1,
    TextBaselineHanging = 2,
    TextBaselineMiddle = 3,
    TextBaselineIdeographic = 4,
    TextBaselineBottom = 5,
};
// Added to a baseline: "top", "hanging" and "middle" as browsers place them (by the em box and
// four fifths of the ascent) rather than by the font's ascent and descent, which the display
// list's own text keeps.
constexpr int32_t kTextBaselineAsBrowsers = 0x100;

// Where a line's pen starts, in canvas units before the transform: (x, y) moved by the alignment
// (for a line of `advance` pixels laid out at `scale`) and by the baseline, from the font's
// metrics.
struct PenOrigin {
    float x;
    float y;
};
PenOrigin penOrigin(const Font& font, float x, float y, int32_t align, int32_t baseline, float advance,
                    float scale);

// One fillText or strokeText queued in a canvas frame. When the renderer reaches it, the line is
// rasterised at the drawing scale into the shared text bitmap, uploaded into the text texture and
// drawn as one quad placed by the anchor, alignment and baseline and mapped by the transform.
class TextDrawCommand final : public QueuedDrawCommand {
public:
    TextDrawCommand(Font& font, uint32_t rgb, float x, float y, std::string text, bool stroke,
                    const Transform2D& matrix, int32_t align, int32_t baseline, float scale);

    void draw(QuadTarget& target) override;

    const std::string& text() const { return m_text; }
    float scale() const { return m_scale; }
    const Font& font() const { return *m_font; }
    bool stroke() const { return m_stroke; }
    uint32_t colour() const { return m_rgb; }

    // Where the quad of a line lands, in canvas units before the transform: for tests.
    struct Placement {
        float left, top, width, height;
    };
    // The placement of a bitmap of `width` x `height` pixels whose pen origin sits at
    // (originX, originY) pixels from its top-left corner, for a line of `advance` pixels.
    Placement place(int width, int height, float originX, float originY, float advance) const;

private:
    std::shared_ptr<Font> m_font;  // held: the font cache may drop it before this draws
    uint32_t m_rgb;
    float m_x;
    float m_y;
    std::string m_text;
    bool m_stroke;
    Transform2D m_matrix;
    int32_t m_align;
    int32_t m_baseline;
    float m_scale;
};

}  // namespace tavix
