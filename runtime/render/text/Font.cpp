/*
 * Keeps a process-wide, least-recently-used cache of fonts by key. Each font resolves its family
 * from a font file, a registered custom font name or the plain name, and holds one reusable line
 * layout plus a bounded map of shaped texts. lookupFont hands out a reference that lasts only
 * until that font is evicted or the cache is cleared. clearFontCache also releases the glyph atlas
 * and, when a text texture exists, the text texture and the custom font registry.
 */
#include "runtime/render/text/Font.h"

#include <functional>
#include <list>
#include <unordered_map>

#include "runtime/render/text/GlyphAtlas.h"
#include "runtime/render/text/TextTexture.h"

namespace tavix {

namespace {

// Texts a font keeps laid out; past this many it starts over.
constexpr size_t kMostShapedTexts = 4096;

// The fonts by key, and their keys from the most recently used to the least.
struct FontCache {
    // The stored list position lets a hit move its key to the front in constant time.
    struct Entry {
        std::shared_ptr<Font> font;
        std::list<FontKey>::iterator use;
    };
    std::unordered_map<FontKey, Entry, FontKeyHash> fonts;
    std::list<FontKey> uses;

    void clear() {
        fonts.clear();
        uses.clear();
    }
};

FontCache& cache() {
    static FontCache fonts;
    return fonts;
}

}  // namespace

size_t FontKeyHash::operator()(const FontKey& key) const {
    size_t hash = std::hash<std::string>()(key.family);
    hash = hash * 31 + std::hash<float>()(key.size);
    hash = hash * 31 + std::hash<float>()(key.strokeSize);
    // The two lowest bits carry bold and italic.
    return hash * 4 + (key.bold ? 2 : 0) + (key.italic ? 1 : 0);
}

Font::Font(const FontKey& key) : m_key(key) {
    std::string family = key.family;
    // A family naming a font file uses the registered font's family, or "sans-serif" when
    // registration fails.
    if (const std::string file = fontFilePath(key.family); !file.empty()) {
        m_customFont = CustomFont::lookup(file);
        family = m_customFont ? m_customFont->family() : std::string("sans-serif");
    } else if (std::string custom = CustomFont::familyOf(key.family); !custom.empty()) {
        family = custom;
    }
    m_line.setFont(family, key.size, key.bold, key.italic);
    m_ascent = static_cast<float>(m_line.ascent());
    m_descent = static_cast<float>(m_line.descent());
    m_emAscent = static_cast<float>(m_line.emAscent());
}

oskit::text::TextLine& Font::line(const std::string& text) {
    // Only one layout is kept, so alternating between two texts lays each out again every call.
    if (!m_hasText || text != m_text) {
        m_line.setText(text);
        m_text = text;
        m_hasText = true;
    }
    return m_line;
}

const ShapedText& Font::shape(const std::string& text) {
    if (auto found = m_shaped.find(text); found != m_shaped.end()) {
        return found->second;
    }
    // At the limit every shaped text is dropped at once instead of one being evicted.
    if (m_shaped.size() >= kMostShapedTexts) {
        m_shaped.clear();
    }
    oskit::text::TextLine& laidOut = line(text);
    ShapedText shaped;
    shaped.advance = static_cast<float>(laidOut.width());
    shaped.hasGlyphs = laidOut.glyphRuns(shaped.runs);
    return m_shaped.emplace(text, std::move(shaped)).first->second;
}

Font& lookupFont(const FontKey& key) {
    FontCache& fonts = cache();
    if (auto found = fonts.fonts.find(key); found != fonts.fonts.end()) {
        // Splice moves the key to the front without invalidating the iterator stored in the entry.
        fonts.uses.splice(fonts.uses.begin(), fonts.uses, found->second.use);
        return *found->second.font;
    }
    // The least recently used font is evicted, and references from earlier lookups of it stop
    // being valid.
    if (fonts.fonts.size() >= kMostCachedFonts) {
        fonts.fonts.erase(fonts.uses.back());
        fonts.uses.pop_back();
    }
    auto font = std::make_shared<Font>(key);
    fonts.uses.push_front(key);
    fonts.fonts.emplace(key, FontCache::Entry{font, fonts.uses.begin()});
    return *font;
}

void clearFontCache() {
    cache().clear();
    GlyphAtlas::shared().release();
    if (TextTexture::exists()) {
        TextTexture::release();
        CustomFont::clearRegistry();
    }
}

size_t fontCacheSize() {
    return cache().fonts.size();
}

}  // namespace tavix
