/*
 * Resolves a 2D context's font family once per name change and turns each measuring or drawing
 * call into a lookup in the shared font cache, keyed by size, stroke size, the resolved family,
 * bold and italic. setFontPath sets the key family that every other call uses, so fonts are only
 * found by family after it has run. Measuring reads the cached font's line layout. Drawing first
 * picks a font laid out at the transform's scale and hands it to a text command or a glyph-run
 * command.
 */
#include "runtime/render/text/CanvasFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/NativeContext.h"
#include "runtime/render/text/Font.h"
#include "runtime/render/text/FontFamilyMap.h"
#include "runtime/render/text/GlyphRunCommand.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/network/Network.h"

namespace tavix {

namespace {

// The local file a font URL or path stands for, when the download cache or the game's files have
// it; empty otherwise.
std::string localFontFile(const std::string& name) {
    // A game path that confinement accepts and that exists is used as given, and the network cache
    // is not consulted.
    if (GameFileAccess::confine(name) && FileSystem::shared().exists(name)) {
        return name;
    }
    // With no current context or no network, the name resolves to no file and an empty string
    // comes back.
    NativeContext* context = NativeContext::current();
    Network* network = context ? context->network() : nullptr;
    if (!network) {
        return {};
    }
    CacheLookup found;
    // A cache hit counts only when it records a local path and that file still exists.
    if (network->cache().lookup(name, found) && !found.localPath.empty() &&
        FileSystem::shared().exists(found.localPath)) {
        return found.localPath;
    }
    return {};
}

}  // namespace

void CanvasFont::setFontPath(const std::string& name) {
    // A repeated name keeps the earlier resolution, so the file system is not asked again.
    if (name == m_requestedName) {
        return;
    }
    m_requestedName = name;
    const std::string file = localFontFile(name);
    // A name with no local file behind it, such as a CSS family list, is kept as the family text
    // itself.
    m_family = file.empty() ? name : file;
    // Resolved once here: every text call needs it, and looking for the file costs system calls.
    m_keyFamily = !fontFilePath(m_family).empty() ? m_family : mapFontFamily(firstFontFamily(m_family));
}

const std::string& CanvasFont::keyFamily() const {
    return m_keyFamily;
}

// Width is the laid-out line's advance, and the key has stroke size 0, so measuring shares fonts
// with fills.
float CanvasFont::measureText(const std::string& text, bool bold, bool italic, float size) {
    Font& font = lookupFont({size, 0, keyFamily(), bold, italic});
    return static_cast<float>(font.line(text).width());
}

TextMeasure CanvasFont::measureTextBox(const std::string& text, bool bold, bool italic, float size,
                                       int32_t align, int32_t baseline) {
    Font& font = lookupFont({size, 0, keyFamily(), bold, italic});
    oskit::text::TextLine& line = font.line(text);
    TextMeasure measure;
    measure.width = line.width();
    // Where drawing would put the pen for a text drawn at (0, 0): the same place fillText uses.
    const PenOrigin pen = penOrigin(font, 0, 0, align, baseline, static_cast<float>(measure.width), 1);
    // Ink bounds are relative to the pen, and the signs are flipped so that every distance is
    // positive outward: with the pen at (0, 0) and ink.left -2, inkLeft is 2.
    const oskit::text::TextLine::Box ink = line.inkBounds();
    measure.inkLeft = -(pen.x + ink.left);
    measure.inkRight = pen.x + ink.right;
    measure.inkAscent = -(pen.y + ink.top);
    measure.inkDescent = pen.y + ink.bottom;
    measure.fontAscent = font.ascent() - pen.y;
    measure.fontDescent = pen.y + font.descent();
    measure.alphabetic = -pen.y;
    // The hanging baseline is placed 0.8 of the font's ascent above the alphabetic one.
    measure.hanging = -pen.y + font.ascent() * 0.8;
    measure.ideographic = -pen.y - font.descent();
    return measure;
}

int32_t CanvasFont::fitText(const std::string& text, bool bold, bool italic, float maxWidth, float size) {
    Font& font = lookupFont({size, 0, keyFamily(), bold, italic});
    oskit::text::TextLine& line = font.line(text);
    // When the whole text fits, -1 is returned without any search.
    if (maxWidth >= line.width()) {
        return -1;
    }
    const std::vector<size_t> starts = line.characterStarts();
    // starts[0] is 0 and starts.back() the whole text; find the last cut whose prefix fits.
    size_t low = 0;
    size_t high = starts.size() - 1;
    // Invariant: the prefix ending at starts[low] fits and the one ending at starts[high] does
    // not. For starts {0,1,2,3} with prefix widths 0, 10, 20, 30 and maxWidth 25: middle 1 fits,
    // so low is 1; middle 2 (width 20) fits, so low is 2; low + 1 equals high, so the result is 2.
    while (low + 1 < high) {
        const size_t middle = (low + high) / 2;
        if (line.prefixWidth(starts[middle]) <= maxWidth) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return static_cast<int32_t>(starts[low]);
}

float CanvasFont::getTextHeight(bool bold, bool italic, float size) {
    return lookupFont({size, 0, keyFamily(), bold, italic}).lineHeight();
}

Font& CanvasFont::scaledFont(const Transform2D& matrix, float size, float strokeWidth, bool bold, bool italic,
                             float& scale) {
    // The scale is the longer of the transform's two column lengths, and never below 1. For a=2,
    // b=0, c=0, d=3 it is 3, so a size 10 font with stroke 1 is laid out at 30 with stroke 3;
    // shrinking transforms keep 1.
    scale = std::max({std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b),
                      std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d), 1.0f});
    return lookupFont({size * scale, strokeWidth * scale, keyFamily(), bold, italic});
}

std::unique_ptr<TextDrawCommand> CanvasFont::makeCommand(bool stroke, const std::string& text, uint32_t rgba,
                                                         bool bold, bool italic, int32_t baseline,
                                                         int32_t align, const Transform2D& matrix, float x,
                                                         float y, float size, float strokeWidth) {
    float scale = 1;
    // A fill passes stroke width 0, so fills share fonts with measuring and glyph runs rather than
    // with strokes of the same size.
    Font& font = scaledFont(matrix, size, stroke ? strokeWidth : 0.0f, bold, italic, scale);
    // The shift drops the lowest 8 bits of the packed colour and passes the upper 24 on.
    return std::make_unique<TextDrawCommand>(font, rgba >> 8, x, y, text, stroke, matrix, align, baseline,
                                             scale);
}

std::unique_ptr<QueuedDrawCommand> CanvasFont::makeGlyphCommand(const std::string& text, bool bold,
                                                                bool italic, int32_t baseline, int32_t align,
                                                                const Transform2D& matrix, float x, float y,
                                                                float size) {
    float scale = 1;
    Font& font = scaledFont(matrix, size, 0, bold, italic, scale);
    // Glyph commands always use a stroke size of 0, and the result may be null when the line has
    // to be drawn whole.
    return GlyphRunCommand::make(font, text, x, y, matrix, align, baseline, scale);
}

std::unique_ptr<TextDrawCommand> CanvasFont::makeFillTextCommand(const std::string& text, uint32_t rgba,
                                                                 bool bold, bool italic, int32_t baseline,
                                                                 int32_t align, const Transform2D& matrix,
                                                                 float x, float y, float size,
                                                                 float strokeWidth) {
    return makeCommand(false, text, rgba, bold, italic, baseline, align, matrix, x, y, size, strokeWidth);
}

std::unique_ptr<TextDrawCommand> CanvasFont::makeStrokeTextCommand(const std::string& text, uint32_t rgba,
                                                                   bool bold, bool italic, int32_t baseline,
                                                                   int32_t align, const Transform2D& matrix,
                                                                   float x, float y, float size,
                                                                   float strokeWidth) {
    return makeCommand(true, text, rgba, bold, italic, baseline, align, matrix, x, y, size, strokeWidth);
}

}  // namespace tavix
