#pragma once

#include <cstdint>
#include <string>

namespace tavix {

// What text layout asks of the renderer's 2D context. `font` is a family name or a font file's
// path; `size` in pixels.
class TextMeasurer {
public:
    virtual float measureTextWidth(const std::string& text, const std::string& font, bool bold, bool italic,
                                   float size) = 0;
    // The number of leading bytes of `text` that fit `width`, ending on a character boundary (the
    // whole length when all of it fits); -1 for empty text or no size.
    virtual int32_t cutTextWithWidth(const std::string& text, const std::string& font, bool bold, bool italic,
                                     float width, float size) = 0;

protected:
    ~TextMeasurer() = default;
};

// The renderer that measures text registers itself here while it lives (null to leave).
void setTextMeasurer(TextMeasurer* measurer);
TextMeasurer* textMeasurer();

// Measuring through the registered measurer; without one an ERROR is logged and the fixed answers
// 10 (width) and 1 (bytes) come back.
float sys_measureTextWidth(const std::string& text, const std::string& font, bool bold, bool italic, float size);
int32_t sys_cutTextWithWidth(const std::string& text, const std::string& font, bool bold, bool italic,
                             float width, float size);

}  // namespace tavix
