#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/render/text/TextDrawCommand.h"
#include "runtime/render/vector/Transform2D.h"

namespace tavix {

// What measureText reports, in pixels from the point text is drawn at (the alignment point on the
// baseline line): the advance, the inked box's distances left, right, up and down, the font's
// ascent and descent, and where the alphabetic, hanging and ideographic baselines lie (positive:
// the drawing line is below them).
struct TextMeasure {
    double width = 0;
    double inkLeft = 0, inkRight = 0, inkAscent = 0, inkDescent = 0;
    double fontAscent = 0, fontDescent = 0;
    double alphabetic = 0, hanging = 0, ideographic = 0;
};

// The font of a 2D context: the family it asks for (a font file's path when the name given
// resolves to one, else the name). Size and style come with every call. Main thread only.
class CanvasFont {
public:
    // A CSS family list ("'Microsoft YaHei', sans-serif") or a font file's path or URL.
    void setFontPath(const std::string& name);
    const std::string& family() const { return m_family; }
    const std::string& requestedName() const { return m_requestedName; }

    float measureText(const std::string& text, bool bold, bool italic, float size);
    // The whole measure of the text drawn with `align` and `baseline` (as the text commands take them).
    TextMeasure measureTextBox(const std::string& text, bool bold, bool italic, float size, int32_t align,
                               int32_t baseline);
    // -1 when the whole text fits in `maxWidth`, else the byte length of the longest prefix that
    // does, cut between user-perceived characters.
    int32_t fitText(const std::string& text, bool bold, bool italic, float maxWidth, float size);
    // The font's line height (ascent + descent).
    float getTextHeight(bool bold, bool italic, float size);

    // A text command in the context's state; `rgba` is a packed colour. The font is laid out at
    // the transform's scale (at least 1) so the text stays sharp.
    std::unique_ptr<TextDrawCommand> makeFillTextCommand(const std::string& text, uint32_t rgba, bool bold,
                                                         bool italic, int32_t baseline, int32_t align,
                                                         const Transform2D& matrix, float x, float y,
                                                         float size, float strokeWidth);
    // A fillText drawn from the glyph atlas, or null when the line must be drawn whole.
    std::unique_ptr<QueuedDrawCommand> makeGlyphCommand(const std::string& text, bool bold, bool italic,
                                                        int32_t baseline, int32_t align,
                                                        const Transform2D& matrix, float x, float y,
                                                        float size);
    std::unique_ptr<TextDrawCommand> makeStrokeTextCommand(const std::string& text, uint32_t rgba, bool bold,
                                                           bool italic, int32_t baseline, int32_t align,
                                                           const Transform2D& matrix, float x, float y,
                                                           float size, float strokeWidth);

private:
    std::unique_ptr<TextDrawCommand> makeCommand(bool stroke, const std::string& text, uint32_t rgba,
                                                 bool bold, bool italic, int32_t baseline, int32_t align,
                                                 const Transform2D& matrix, float x, float y, float size,
                                                 float strokeWidth);
    const std::string& keyFamily() const;
    // The font text is laid out in at the transform's scale, and that scale.
    Font& scaledFont(const Transform2D& matrix, float size, float strokeWidth, bool bold, bool italic,
                     float& scale);

    std::string m_family;
    std::string m_requestedName;
    std::string m_keyFamily;  // what fonts are looked up by
};

}  // namespace tavix
