/*
 * Turns one queued text command into a drawn quad. draw rasterises the font's line into the shared
 * text bitmap, with a margin for stroke and antialiasing, and uploads it to the shared text
 * texture. It then asks place, through penOrigin, where the bitmap's corner lands in canvas units,
 * and maps the four corners through the stored transform. Metrics and advances are pixels at the
 * drawing scale, so each is divided by that scale. Empty text, glyphless lines, oversized or empty
 * bitmaps and failed rasterisation return before any GL call.
 */
#include "runtime/render/text/TextDrawCommand.h"

#include <cmath>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/text/Font.h"
#include "runtime/render/text/TextTexture.h"

namespace tavix {

namespace {

// A line whose bitmap would be larger than this on either side is not drawn.
constexpr int kLargestBitmapSide = 8192;

}  // namespace

// shared_from_this needs the font to be owned by a shared_ptr already.
TextDrawCommand::TextDrawCommand(Font& font, uint32_t rgb, float x, float y, std::string text, bool stroke,
                                 const Transform2D& matrix, int32_t align, int32_t baseline, float scale)
    : m_font(font.shared_from_this()),
      m_rgb(rgb),
      m_x(x),
      m_y(y),
      m_text(std::move(text)),
      m_stroke(stroke),
      m_matrix(matrix),
      m_align(align),
      m_baseline(baseline),
      m_scale(scale) {}

PenOrigin penOrigin(const Font& font, float x, float y, int32_t align, int32_t baseline, float advance,
                    float scale) {
    // advance is in pixels at scale: with advance 60 and scale 2, right alignment moves x back 30
    // and center moves it back 15.
    if (align == TextAlignRight) {
        x -= advance / scale;
    } else if (align == TextAlignCenter) {
        x -= advance / scale * 0.5f;
    }
    const float ascent = font.ascent() / scale;
    const float descent = font.descent() / scale;
    // With the flag set, only top, hanging and middle use the em box; any other baseline drops the
    // flag and goes on to the plain switch.
    if (baseline & kTextBaselineAsBrowsers) {
        const float emAscent = font.emAscent() / scale;
        const float em = font.size() / scale;
        switch (baseline & ~kTextBaselineAsBrowsers) {
            case TextBaselineTop:
                return {x, y + emAscent};
            case TextBaselineHanging:
                return {x, y + ascent * 0.8f};
            case TextBaselineMiddle:
                return {x, y + emAscent - em * 0.5f};
            default:
                // Example: 0x104 becomes 4, which is then taken as ideographic below.
                baseline &= ~kTextBaselineAsBrowsers;
                break;
        }
    }
    switch (baseline) {
        case TextBaselineTop:
        case TextBaselineHanging:
            return {x, y + ascent};
        case TextBaselineMiddle:
            // With ascent 12 and descent 4, the pen goes 4 below y, so y marks the middle of the
            // 16-unit box.
            return {x, y + (ascent - descent) * 0.5f};
        case TextBaselineIdeographic:
        case TextBaselineBottom:
            return {x, y - descent};
        default:
            return {x, y};
    }
}

TextDrawCommand::Placement TextDrawCommand::place(int width, int height, float originX, float originY,
                                                  float advance) const {
    const PenOrigin pen = penOrigin(*m_font, m_x, m_y, m_align, m_baseline, advance, m_scale);
    // originX and originY are the pen's offset inside the bitmap, so subtracting them puts the
    // bitmap's top-left corner there. Example: left -3 at scale 2 gives originX 3, so the quad
    // starts 1.5 units left of the pen.
    return {pen.x - originX / m_scale, pen.y - originY / m_scale, static_cast<float>(width) / m_scale,
            static_cast<float>(height) / m_scale};
}

void TextDrawCommand::draw(QuadTarget& target) {
    if (m_text.empty()) {
        return;
    }
    oskit::text::TextLine& line = m_font->line(m_text);
    if (line.glyphCount() == 0) {
        return;
    }
    const oskit::text::TextLine::Box box = line.bounds();
    // Example: bounds left 0.4 with stroke size 4 gives margin 3, so left becomes floor(-2.6),
    // which is -3.
    const double margin = m_font->strokeSize() * 0.5 + 1;
    const double left = std::floor(box.left - margin);
    const double top = std::floor(box.top - margin);
    const double right = std::ceil(box.right + margin);
    const double bottom = std::ceil(box.bottom + margin);
    // Written as a negated test so that NaN bounds also return.
    if (!(right - left < kLargestBitmapSide && bottom - top < kLargestBitmapSide)) {
        return;
    }
    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    if (width <= 0 || height <= 0) {
        return;
    }
    // The block is shared and cleared by each resize, so its contents hold only until the next
    // text draw.
    uint8_t* pixels = TextTexture::resize(width, height);
    // The offsets shift the line so that its padded bounds start at pixel (0, 0). The colour bytes
    // come from 0xRRGGBB.
    if (!line.draw(pixels, width, height, -left, -top, static_cast<uint8_t>(m_rgb >> 16),
                   static_cast<uint8_t>(m_rgb >> 8), static_cast<uint8_t>(m_rgb), m_stroke,
                   m_font->strokeSize())) {
        return;
    }
    const GLuint texture = TextTexture::texture();
    target.bindTexture(texture);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    const Placement at = place(width, height, static_cast<float>(-left), static_cast<float>(-top),
                               static_cast<float>(line.width()));
    // Corners go bottom-left, top-left, bottom-right, top-right. v is 1 at the bottom because
    // bitmap row 0, the top of the text, is uploaded first.
    const float xs[4] = {at.left, at.left, at.left + at.width, at.left + at.width};
    const float ys[4] = {at.top + at.height, at.top, at.top + at.height, at.top};
    const float us[4] = {0, 0, 1, 1};
    const float vs[4] = {1, 0, 1, 0};
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        float px, py;
        // The transform applies after placement, so rotation and skew act on the finished quad.
        m_matrix.apply(xs[i], ys[i], px, py);
        corners[i] = {px, py, us[i], vs[i]};
    }
    target.drawQuad(texture, corners);
}

}  // namespace tavix
