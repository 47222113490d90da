// The glyph atlas's packing and its starting over, without GL (pages are uploaded only at draws).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "oskit/text/FontLibrary.h"
#include "runtime/render/text/Font.h"
#include "runtime/render/text/GlyphAtlas.h"

namespace tavix {
namespace {

class GlyphAtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        oskit::text::FontLibrary::loadAliases(TAVIX_SOURCE_DIR "/resources/fonts/fonts.conf");
    }
    void SetUp() override { clearFontCache(); }
    void TearDown() override { clearFontCache(); }

    static const ShapedText& shaped(float size, const char* text) {
        return lookupFont({size, 0, "sans-serif", false, false}).shape(text);
    }
};

bool overlap(const GlyphAtlas::Entry& a, const GlyphAtlas::Entry& b) {
    return a.page == b.page && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Large glyphs in many sizes fill every page without two sharing a texel; then new glyphs are
// refused while queued text holds the atlas, and once nothing does, it starts over.
TEST_F(GlyphAtlasTest, FullAtlasRefusesNewGlyphsUntilNothingHoldsItThenStartsOver) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    auto hold = std::make_unique<GlyphAtlas::Hold>();
    std::vector<GlyphAtlas::Entry> kept;
    bool refused = false;
    for (float size = 150; size <= 200 && !refused; size += 3) {
        for (const oskit::text::GlyphRun& run : shaped(size, "ABCDEFGHIJKLMNOPQRSTUVWXYZ").runs) {
            for (const oskit::text::PlacedGlyph& glyph : run.glyphs) {
                GlyphAtlas::Entry entry;
                if (!atlas.find(run.face, glyph.glyph, entry)) {
                    refused = true;
                    break;
                }
                ASSERT_GE(entry.page, 0);
                ASSERT_LE(entry.x + entry.width, GlyphAtlas::kPageSize);
                ASSERT_LE(entry.y + entry.height, GlyphAtlas::kPageSize);
                kept.push_back(entry);
            }
        }
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(atlas.pageCount(), GlyphAtlas::kMostPages);
    EXPECT_GT(kept.size(), 100u);
    for (size_t i = 0; i < kept.size(); ++i) {
        for (size_t j = i + 1; j < kept.size(); ++j) {
            ASSERT_FALSE(overlap(kept[i], kept[j])) << i << " and " << j;
        }
    }
    // What is kept stays where it is while held.
    const oskit::text::GlyphRun& first = shaped(150, "ABCDEFGHIJKLMNOPQRSTUVWXYZ").runs.front();
    GlyphAtlas::Entry again;
    ASSERT_TRUE(atlas.find(first.face, first.glyphs[0].glyph, again));
    EXPECT_EQ(again.x, kept[0].x);
    EXPECT_EQ(again.y, kept[0].y);

    hold.reset();
    EXPECT_EQ(atlas.glyphCount(), 0u);
    const oskit::text::GlyphRun& late = shaped(20, "z").runs.front();
    GlyphAtlas::Entry entry;
    EXPECT_TRUE(atlas.find(late.face, late.glyphs[0].glyph, entry));
    EXPECT_EQ(entry.page, 0);
}

// A glyph larger than the atlas keeps is refused without filling anything; a space has no ink
// and takes no room; a line with a missing character has no glyphs to draw.
TEST_F(GlyphAtlasTest, HugeGlyphsAreRefusedAndBlankOnesTakeNoRoom) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    GlyphAtlas::Hold hold;
    const oskit::text::GlyphRun& huge = shaped(600, "W").runs.front();
    GlyphAtlas::Entry entry;
    EXPECT_FALSE(atlas.find(huge.face, huge.glyphs[0].glyph, entry));
    EXPECT_EQ(atlas.glyphCount(), 0u);

    const ShapedText& spaced = shaped(20, "a b");
    ASSERT_TRUE(spaced.hasGlyphs);
    std::vector<int> pages;
    for (const oskit::text::GlyphRun& run : spaced.runs) {
        for (const oskit::text::PlacedGlyph& glyph : run.glyphs) {
            ASSERT_TRUE(atlas.find(run.face, glyph.glyph, entry));
            pages.push_back(entry.page);
        }
    }
    EXPECT_EQ(pages, (std::vector<int>{0, -1, 0}));

    // A character no font has is drawn as a box only the whole line shows.
    EXPECT_FALSE(shaped(20, "a\xf4\x8f\xbf\xbd").hasGlyphs);
}

// A line is kept as one block the second time it comes (or the first, asked for at once), covering
// all its glyphs; lines drawn once and lines too long for a block take no room.
TEST_F(GlyphAtlasTest, LinesComeAsOneBlockTheSecondTime) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    GlyphAtlas::Hold hold;
    const ShapedText& score = shaped(20, "Score: 42");
    GlyphAtlas::Entry line;
    EXPECT_FALSE(atlas.findLine(score.runs, false, line)) << "the first time";
    ASSERT_TRUE(atlas.findLine(score.runs, false, line)) << "the second time";
    EXPECT_EQ(atlas.lineCount(), 1u);
    ASSERT_GE(line.page, 0);
    EXPECT_GT(static_cast<float>(line.width), score.advance - 2);
    EXPECT_LT(line.top, 0) << "the block reaches above the baseline";
    GlyphAtlas::Entry again;
    ASSERT_TRUE(atlas.findLine(score.runs, false, again));
    EXPECT_EQ(again.x, line.x);
    EXPECT_EQ(again.y, line.y);
    // Its glyphs do not share its texels.
    for (const oskit::text::GlyphRun& run : score.runs) {
        for (const oskit::text::PlacedGlyph& glyph : run.glyphs) {
            GlyphAtlas::Entry entry;
            ASSERT_TRUE(atlas.find(run.face, glyph.glyph, entry));
            EXPECT_TRUE(entry.page < 0 || !overlap(entry, line));
        }
    }

    for (int i = 0; i < 50; ++i) {
        GlyphAtlas::Entry changing;
        EXPECT_FALSE(
            atlas.findLine(shaped(20, ("Score: " + std::to_string(100 + i)).c_str()).runs, false, changing));
    }
    const std::string longLine(GlyphAtlas::kMostLineGlyphs + 1, 'x');
    for (int i = 0; i < 2; ++i) {
        GlyphAtlas::Entry refused;
        EXPECT_FALSE(atlas.findLine(shaped(20, longLine.c_str()).runs, i == 1, refused));
    }
    EXPECT_EQ(atlas.lineCount(), 1u);

    // Asked for at once (a line whose glyphs would draw other pixels than its block), a line is
    // kept the first time, and found as such later.
    const ShapedText& now = shaped(20, "Score: 43");
    GlyphAtlas::Entry first, later;
    ASSERT_TRUE(atlas.findLine(now.runs, true, first));
    ASSERT_TRUE(atlas.findLine(now.runs, false, later));
    EXPECT_EQ(atlas.lineCount(), 2u);
    EXPECT_EQ(later.x, first.x);
    EXPECT_EQ(later.y, first.y);
}

}  // namespace
}  // namespace tavix
