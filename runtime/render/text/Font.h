#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "oskit/text/TextLine.h"
#include "runtime/render/text/CustomFont.h"

namespace tavix {

// What a laid-out font is cached by: the family after mapFontFamily, sizes in pixels (already
// multiplied by the drawing scale) and the style.
struct FontKey {
    float size = 0;
    float strokeSize = 0;
    std::string family;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    size_t operator()(const FontKey& key) const;
};

// A text laid out in a font: its advance and its glyphs, or none when only the whole line can
// draw it.
struct ShapedText {
    float advance = 0;
    bool hasGlyphs = false;
    std::vector<oskit::text::GlyphRun> runs;
};

// A font of the cache: its text line, which measures and draws text in it, and its metrics.
// Fonts from files hold their custom font. A queued draw holds its font, so the cache may let go of
// it first.
class Font : public std::enable_shared_from_this<Font> {
public:
    explicit Font(const FontKey& key);

    const FontKey& key() const { return m_key; }
    float size() const { return m_key.size; }
    float strokeSize() const { return m_key.strokeSize; }
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    // The em box's top above the baseline, where "top" text sits.
    float emAscent() const { return m_emAscent; }
    float lineHeight() const { return m_ascent + m_descent; }
    // The installed family the key's family resolved to.
    const std::string& familyName() const { return m_line.family(); }
    // The line to measure or draw with, holding `text`.
    oskit::text::TextLine& line(const std::string& text);
    // `text` laid out, kept for the next draws of it (a bounded number of texts).
    const ShapedText& shape(const std::string& text);

private:
    FontKey m_key;
    std::shared_ptr<CustomFont> m_customFont;
    oskit::text::TextLine m_line;
    std::string m_text;
    bool m_hasText = false;
    std::unordered_map<std::string, ShapedText> m_shaped;
    float m_ascent = 0;
    float m_descent = 0;
    float m_emAscent = 0;
};

// Fonts the cache keeps; past this many the least recently used goes. Each scale a text is drawn
// at is a key of its own, so a text whose transform animates would otherwise add one a frame.
constexpr size_t kMostCachedFonts = 256;

// The cached font of `key`, made on first use. The reference holds until the next lookup (which may
// drop the least recently used font); keep shared_from_this() to hold it longer.
Font& lookupFont(const FontKey& key);
// Forgets every cached font, the text texture and the custom-font registry (when the native
// context stops).
void clearFontCache();
size_t fontCacheSize();

}  // namespace tavix
