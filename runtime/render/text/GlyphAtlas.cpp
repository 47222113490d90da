/*
 * Keeps glyph coverage in CPU pages packed into shelves, and uploads the changed rows to GL
 * textures when a page is asked for. find rasterises and places a glyph once. findLine keys a line
 * by its faces and rounded glyph origins, places its glyphs through find, and composes them into
 * one block with composeLine. Any failed placement sets m_full, after which only glyphs and lines
 * already kept are found. When the last Hold goes, a full atlas starts over: the shelves and maps
 * are cleared, while the texels and textures stay.
 */
#include "runtime/render/text/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "runtime/render/gl/GLState.h"

namespace tavix {

// Holders are counted; each constructor is paired with the letGo in the destructor.
GlyphAtlas::Hold::Hold() {
    GlyphAtlas::shared().hold();
}

GlyphAtlas::Hold::~Hold() {
    GlyphAtlas::shared().letGo();
}

GlyphAtlas& GlyphAtlas::shared() {
    static GlyphAtlas atlas;
    return atlas;
}

// Mixes the face pointer's hash with the glyph id: hash * 31 + glyph.
size_t GlyphAtlas::KeyHash::operator()(const Key& key) const {
    return std::hash<const void*>()(key.face) * 31 + key.glyph;
}

bool GlyphAtlas::find(const oskit::text::GlyphFace& face, uint32_t glyph, Entry& out) {
    const Key key{face.id(), glyph};
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        out = found->second;
        return true;
    }
    // Kept glyphs are still found above while full; only new ones are refused.
    if (m_full || !face) {
        return false;
    }
    oskit::text::GlyphFace::Image image;
    // Nothing is cached on failure, so the next call tries to rasterise again.
    if (!face.rasterise(glyph, kLargestGlyph, image)) {
        return false;
    }
    Entry entry;
    // A glyph with no ink is cached with page -1, so later lookups skip rasterising and callers
    // skip drawing it.
    if (image.width > 0) {
        // The glyph stays uncached; from now on every new glyph and line is refused until
        // startOver.
        if (!place(image.width, image.height, entry.page, entry.x, entry.y)) {
            m_full = true;
            return false;
        }
        Page& page = m_pages[static_cast<size_t>(entry.page)];
        // Image rows are width bytes packed tightly; page rows are kPageSize bytes apart.
        for (int row = 0; row < image.height; ++row) {
            std::memcpy(
                &page.texels[static_cast<size_t>(entry.y + row) * kPageSize + static_cast<size_t>(entry.x)],
                &image.coverage[static_cast<size_t>(row) * static_cast<size_t>(image.width)],
                static_cast<size_t>(image.width));
        }
        markDirty(page, entry.y, entry.y + image.height);
        entry.width = image.width;
        entry.height = image.height;
        entry.left = image.left;
        entry.top = image.top;
    }
    // try_emplace keeps the first face stored under an id.
    m_faces.try_emplace(face.id(), face);
    m_entries.emplace(key, entry);
    out = entry;
    return true;
}

void GlyphAtlas::markDirty(Page& page, int top, int bottom) {
    // An empty range is replaced rather than widened, so it never stretches up to row 0. For
    // example, [0,0) then rows 100..120 gives [100,120); rows 40..50 then give [40,120).
    if (page.dirtyTop == page.dirtyBottom) {
        page.dirtyTop = top;
        page.dirtyBottom = bottom;
    } else {
        page.dirtyTop = std::min(page.dirtyTop, top);
        page.dirtyBottom = std::max(page.dirtyBottom, bottom);
    }
}

bool GlyphAtlas::findLine(const std::vector<oskit::text::GlyphRun>& runs, bool atOnce, Entry& out) {
    // Key layout: for each run, the face pointer's bytes, then three int32 values per glyph (glyph
    // id, rounded x, rounded y), then a '\0' separator.
    std::string key;
    size_t glyphs = 0;
    for (const oskit::text::GlyphRun& run : runs) {
        const void* face = run.face.id();
        key.append(reinterpret_cast<const char*>(&face), sizeof face);
        for (const oskit::text::PlacedGlyph& glyph : run.glyphs) {
            const int32_t place[3] = {static_cast<int32_t>(glyph.glyph), static_cast<int32_t>(std::lround(glyph.x)),
                                      static_cast<int32_t>(std::lround(glyph.y))};
            key.append(reinterpret_cast<const char*>(place), sizeof place);
            ++glyphs;
        }
        key.push_back('\0');
    }
    // Empty lines and lines of more than kMostLineGlyphs glyphs are never blocks.
    if (glyphs == 0 || glyphs > kMostLineGlyphs) {
        return false;
    }
    if (auto found = m_lines.find(key); found != m_lines.end()) {
        out = found->second;
        return true;
    }
    if (m_full) {
        return false;
    }
    // m_placed is reused, so a line does not allocate a fresh vector each time.
    std::vector<Placed>& placed = m_placed;
    // Placing the glyphs can itself fill the atlas, through find.
    if (!placeGlyphs(runs, placed)) {
        return false;
    }
    // A line drawn once (a changing number, a message) takes no room, unless it must be a block
    // from the first draw on: placed between pixel centres, or with glyphs inking one texel.
    constexpr size_t kMostSeenLines = 8192;
    // insert succeeds only on a line's first sighting. That draw returns false, unless glyphs
    // overlap in ink; the second sighting finds the hash and composes. When the set grows past the
    // limit it is emptied whole, so every line must be seen twice again.
    if (!atOnce && m_seenLines.insert(std::hash<std::string>()(key)).second) {
        if (m_seenLines.size() > kMostSeenLines) {
            m_seenLines.clear();
        }
        if (!inkMeets(placed)) {
            return false;
        }
    }
    Entry entry;
    // A failed composition leaves the line's hash in m_seenLines, so the next draw tries to
    // compose again.
    if (!composeLine(placed, entry)) {
        return false;
    }
    m_lines.emplace(std::move(key), entry);
    out = entry;
    return true;
}

bool GlyphAtlas::placeGlyphs(const std::vector<oskit::text::GlyphRun>& runs, std::vector<Placed>& placed) {
    placed.clear();
    for (const oskit::text::GlyphRun& run : runs) {
        for (const oskit::text::PlacedGlyph& glyph : run.glyphs) {
            Entry entry;
            if (!find(run.face, glyph.glyph, entry)) {
                return false;
            }
            if (entry.page >= 0) {
                // Each block's corner is the rounded glyph origin plus the glyph's left and top
                // offsets.
                placed.push_back({entry, static_cast<int>(std::lround(glyph.x)) + entry.left,
                                  static_cast<int>(std::lround(glyph.y)) + entry.top});
            }
        }
    }
    return true;
}

// Where two glyphs ink one texel, blending each glyph's coverage on its own rounds to other values
// than blending their union once.
bool GlyphAtlas::inkMeets(const std::vector<Placed>& placed) const {
    // Compares every pair of glyphs, at most 64 of them. For a at x=0 with width 10, and b at x=8
    // with width 6, only columns 8 and 9 are checked, texel by texel.
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& b = placed[j];
            const int left = std::max(a.x, b.x), right = std::min(a.x + a.entry.width, b.x + b.entry.width);
            const int top = std::max(a.y, b.y), bottom = std::min(a.y + a.entry.height, b.y + b.entry.height);
            if (left >= right || top >= bottom) {
                continue;
            }
            for (int y = top; y < bottom; ++y) {
                const uint8_t* rowA = texelAt(a.entry.page, a.entry.x + left - a.x, a.entry.y + y - a.y);
                const uint8_t* rowB = texelAt(b.entry.page, b.entry.x + left - b.x, b.entry.y + y - b.y);
                for (int x = 0; x < right - left; ++x) {
                    if (rowA[x] && rowB[x]) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The line's block: the union of its glyphs' blocks (each with its clear border), every glyph laid
// over the others as its quad would blend over theirs.
bool GlyphAtlas::composeLine(const std::vector<Placed>& placed, Entry& out) {
    // Empty when every glyph of the line has no ink.
    if (placed.empty()) {
        return false;
    }
    // The bounding box of all blocks: glyphs at x=0 (width 10) and x=8 (width 6) give left 0 and
    // width 14.
    int left = placed.front().x, top = placed.front().y;
    int right = left + placed.front().entry.width, bottom = top + placed.front().entry.height;
    for (const Placed& glyph : placed) {
        left = std::min(left, glyph.x), top = std::min(top, glyph.y);
        right = std::max(right, glyph.x + glyph.entry.width);
        bottom = std::max(bottom, glyph.y + glyph.entry.height);
    }
    const int width = right - left;
    const int height = bottom - top;
    // Oversized lines are refused without marking the atlas full.
    if (width > kLongestLine || height > kLargestGlyph) {
        return false;
    }
    Entry line;
    if (!place(width, height, line.page, line.x, line.y)) {
        m_full = true;
        return false;
    }
    Page& page = m_pages[static_cast<size_t>(line.page)];
    // The block area is zeroed first, because after startOver the pages still hold old texels
    // where shelves are reused.
    for (int row = 0; row < height; ++row) {
        std::memset(&page.texels[static_cast<size_t>(line.y + row) * kPageSize + static_cast<size_t>(line.x)], 0,
                    static_cast<size_t>(width));
    }
    for (const Placed& glyph : placed) {
        const Page& from = m_pages[static_cast<size_t>(glyph.entry.page)];
        for (int row = 0; row < glyph.entry.height; ++row) {
            const uint8_t* source =
                &from.texels[static_cast<size_t>(glyph.entry.y + row) * kPageSize + static_cast<size_t>(glyph.entry.x)];
            uint8_t* target = &page.texels[static_cast<size_t>(line.y + glyph.y - top + row) * kPageSize +
                                           static_cast<size_t>(line.x + glyph.x - left)];
            for (int column = 0; column < glyph.entry.width; ++column) {
                const int over = source[column];
                const int under = target[column];
                // A union of coverage, over + under - over*under/255, rounded: 128 over 128 gives
                // 256 - (16384+127)/255 = 256 - 64 = 192.
                target[column] = static_cast<uint8_t>(over + under - (over * under + 127) / 255);
            }
        }
    }
    markDirty(page, line.y, line.y + height);
    line.width = width;
    line.height = height;
    // left and top come from the line's origin, since glyph positions were placed relative to it.
    line.left = left;
    line.top = top;
    out = line;
    return true;
}

// A shelf as tall as the glyph or a little taller takes it; else a new shelf opens below.
bool GlyphAtlas::placeInPage(Page& page, int width, int height, int& x, int& y) {
    for (Shelf& shelf : page.shelves) {
        // A glyph of height 20 takes a shelf from 20 to 27 rows tall (20 + 5 + 2) that has room
        // left in its width. Shelves never close, and the first fitting shelf wins.
        if (shelf.height >= height && shelf.height <= height + height / 4 + 2 &&
            shelf.x + width <= kPageSize) {
            x = shelf.x;
            y = shelf.y;
            shelf.x += width;
            return true;
        }
    }
    // No vertical room is left, so place moves on to the next page.
    if (page.nextShelf + height > kPageSize) {
        return false;
    }
    // A new shelf gets an eighth more height (20 gives 22), clamped to the rows that remain. Its x
    // already counts the glyph placed at 0.
    const int shelfHeight = std::min(kPageSize - page.nextShelf, height + height / 8);
    page.shelves.push_back({page.nextShelf, shelfHeight, width});
    x = 0;
    y = page.nextShelf;
    page.nextShelf += shelfHeight;
    return true;
}

bool GlyphAtlas::place(int width, int height, int& page, int& x, int& y) {
    // Existing pages are tried in order; a new zeroed page is added only when none fits, up to
    // kMostPages.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (placeInPage(m_pages[i], width, height, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    }
    if (static_cast<int>(m_pages.size()) >= kMostPages) {
        return false;
    }
    m_pages.emplace_back();
    m_pages.back().texels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
    page = static_cast<int>(m_pages.size()) - 1;
    return placeInPage(m_pages.back(), width, height, x, y);
}

GLuint GlyphAtlas::texture(int index) {
    // An index out of range gives texture 0.
    if (index < 0 || index >= static_cast<int>(m_pages.size())) {
        return 0;
    }
    Page& page = m_pages[static_cast<size_t>(index)];
    // Writing into a texture that drawing already queued samples makes a software GL wait until
    // that drawing is done: a page drawn with since its upload goes into a new texture instead.
    if (page.texture && page.drawn && page.dirtyBottom > page.dirtyTop) {
        GLState::deleteTexture(page.texture);
        page.texture = 0;
    }
    // Set before uploading, so any change made after this handout leads to a fresh texture on the
    // next call.
    page.drawn = true;
    if (!page.texture) {
        page.texture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, page.texture);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Texels are single bytes, so the unpack alignment is set to 1 around the upload and put
        // back to 4 afterwards.
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kPageSize, kPageSize, 0, GL_LUMINANCE,
                            GL_UNSIGNED_BYTE, page.texels.data());
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
        page.dirtyTop = page.dirtyBottom = 0;
    } else if (page.dirtyBottom > page.dirtyTop) {
        GLState::bindTexture(GL_TEXTURE_2D, page.texture);
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Whole rows of the dirty range are uploaded: [40,120) sends 80 rows of kPageSize bytes,
        // starting at row 40.
        GLState::texSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyTop, kPageSize,
                               page.dirtyBottom - page.dirtyTop, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                               &page.texels[static_cast<size_t>(page.dirtyTop) * kPageSize]);
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
        page.dirtyTop = page.dirtyBottom = 0;
    }
    return page.texture;
}

void GlyphAtlas::letGo() {
    // When the atlas is not full, the last holder leaving changes nothing.
    if (--m_holds == 0 && m_full) {
        startOver();
    }
}

// The pages keep their textures; every glyph placed from now on is written whole, border and
// all, so what the textures still hold elsewhere is never sampled.
void GlyphAtlas::startOver() {
    // m_seenLines and the pages' dirty ranges are kept. Clearing m_faces lets face ids be reused,
    // which is harmless because no entry refers to them any more.
    m_entries.clear();
    m_lines.clear();
    m_faces.clear();
    for (Page& page : m_pages) {
        page.shelves.clear();
        page.nextShelf = 0;
    }
    m_full = false;
}

void GlyphAtlas::release() {
    // Pages are dropped whole, so the next find allocates new zeroed pages. The holder count is
    // not changed.
    for (Page& page : m_pages) {
        if (page.texture) {
            GLState::deleteTexture(page.texture);
        }
    }
    m_pages.clear();
    m_entries.clear();
    m_lines.clear();
    m_seenLines.clear();
    m_faces.clear();
    m_full = false;
}

}  // namespace tavix
