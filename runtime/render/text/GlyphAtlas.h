#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "oskit/text/GlyphFace.h"

namespace tavix {

// Glyphs drawn once and kept in one-channel pages of coverage that text quads sample, shared by
// every canvas of the process. Pages are packed in shelves; each glyph keeps a clear border, so
// filtering never reaches a neighbour. When every page is full, glyphs not kept yet are refused
// (their line is drawn whole) until no queued text holds the atlas, and then it starts over.
// A line that comes again (a label, a score drawn every frame) is kept as one block composed of
// its glyphs, so it draws as one quad; a line placed where texels miss pixel centres, or whose
// glyphs ink one texel, is kept the first time, as its block draws other pixels than its glyphs
// would. Main thread only.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMostPages = 4;
    // Larger glyphs are drawn with their line.
    static constexpr int kLargestGlyph = 256;
    // Longer lines are drawn glyph by glyph.
    static constexpr int kLongestLine = 512;
    static constexpr size_t kMostLineGlyphs = 64;

    // Where a kept glyph lies: `page` -1 for a glyph without ink.
    struct Entry {
        int page = -1;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int left = 0;  // from the glyph's origin to the block's top-left corner, in pixels
        int top = 0;
    };

    // Queued text holds the atlas: while any holder lives, kept glyphs stay where they are.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    static GlyphAtlas& shared();

    // The glyph's place, drawing it on first use; false when it cannot be kept (a colour glyph,
    // one too large, or no room).
    bool find(const oskit::text::GlyphFace& face, uint32_t glyph, Entry& out);
    // The block of a whole line of shaped glyphs (origins on whole pixels, as a line of glyph quads
    // places them), made of the kept glyphs the second time the line comes, or the first time with
    // `atOnce` or where two of its glyphs ink one texel; false before that, and when it cannot be
    // kept (too long, a glyph not kept, no room). Its (left, top) is from the line's origin.
    bool findLine(const std::vector<oskit::text::GlyphRun>& runs, bool atOnce, Entry& out);
    size_t lineCount() const { return m_lines.size(); }
    // The texture of `page` with what changed of it uploaded (made on first use); a GL context of
    // the runtime's share group must be current.
    GLuint texture(int page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The coverage of `page`, kPageSize bytes a row; null for no such page.
    const uint8_t* texels(int page) const {
        return page >= 0 && page < pageCount() ? m_pages[static_cast<size_t>(page)].texels.data() : nullptr;
    }
    size_t glyphCount() const { return m_entries.size(); }
    // Deletes the textures and forgets every glyph (when the native context stops).
    void release();

private:
    struct Key {
        const void* face;
        uint32_t glyph;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct Page {
        std::vector<uint8_t> texels;
        std::vector<Shelf> shelves;
        int nextShelf = 0;  // y of the next shelf
        GLuint texture = 0;
        int dirtyTop = 0;  // rows [dirtyTop, dirtyBottom) changed since the upload
        int dirtyBottom = 0;
        bool drawn = false;  // the texture was handed out for drawing since its last upload
    };

    // A kept glyph of a line, its block's top-left corner from the line's origin.
    struct Placed {
        Entry entry;
        int x, y;
    };

    GlyphAtlas() = default;
    bool place(int width, int height, int& page, int& x, int& y);
    void markDirty(Page& page, int top, int bottom);
    // The line's inked glyphs; false when one cannot be kept.
    bool placeGlyphs(const std::vector<oskit::text::GlyphRun>& runs, std::vector<Placed>& placed);
    bool inkMeets(const std::vector<Placed>& placed) const;
    const uint8_t* texelAt(int page, int x, int y) const {
        return &m_pages[static_cast<size_t>(page)]
                    .texels[static_cast<size_t>(y) * kPageSize + static_cast<size_t>(x)];
    }
    bool composeLine(const std::vector<Placed>& placed, Entry& out);
    static bool placeInPage(Page& page, int width, int height, int& x, int& y);
    void startOver();
    void hold() { ++m_holds; }
    void letGo();

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    // The faces of kept glyphs, held so that no other face takes their id.
    std::unordered_map<const void*, oskit::text::GlyphFace> m_faces;
    std::vector<Page> m_pages;
    // Kept lines by their glyphs (face, glyph, whole-pixel origin of each), and the hashes of lines
    // seen once (a line is kept when it comes again).
    std::unordered_map<std::string, Entry> m_lines;
    std::unordered_set<size_t> m_seenLines;
    std::vector<Placed> m_placed;  // kept for its room
    int m_holds = 0;
    bool m_full = false;
};

}  // namespace tavix
