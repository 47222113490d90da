/*
 * Tests font selection, measurement and text draw commands against the shared font cache and the
 * fontconfig configuration, with no GL involved. Family names pass through mapFontFamily and
 * firstFontFamily, then lookupFont, which falls back to a default family when no match is found.
 * CanvasFont measures, fits and builds fill commands from cached Font objects. Those commands
 * place a line's bitmap by baseline and alignment, and keep their font alive after the cache drops
 * it. Font files load only from the game's roots and are then served by path or by their returned
 * family name.
 */
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "oskit/text/FontLibrary.h"
#include "runtime/render/text/CanvasFont.h"
#include "runtime/render/text/CustomFont.h"
#include "runtime/render/text/Font.h"
#include "runtime/render/text/FontFamilyMap.h"
#include "tests/runtime/services/files/GameFolderSandbox.h"

namespace tavix {
namespace {

// Fixture for tests that touch the process-wide font cache or fontconfig; the FontFamilyMap tests
// below do not use it.
class CanvasFontTest : public ::testing::Test {
protected:
    // Aliases are loaded once per suite, before any lookup, from a path fixed at compile time by
    // TAVIX_SOURCE_DIR.
    static void SetUpTestSuite() {
        oskit::text::FontLibrary::loadAliases(TAVIX_SOURCE_DIR "/resources/fonts/fonts.conf");
    }
    // The cache is global, so it is emptied after each test; otherwise fontCacheSize counts would
    // include fonts made by earlier tests.
    void TearDown() override { clearFontCache(); }
};

// Known names map whatever their script, letter case or CSS-escaped spelling; unknown names,
// including one that only begins like a known name ("simsun-extra"), come back unchanged.
TEST(FontFamilyMap, WebNamesMapToPlatformFamilies) {
    struct Row {
        const char* requested;
        const char* family;
    };
    const Row rows[] = {
        {"宋体", "Songti SC"},
        {"黑体", "PingFang SC"},
        {"SIMSUN", "Songti SC"},
        {"\\5B8B\\4F53", "Songti SC"},
        {"MS MingLiU", "Songti TC"},
        {"微软雅黑", "PingFang SC"},
        {"微軟正黑體", "PingFang TC"},
        {"微軟新細明體", "Songti TC"},
        {"Microsoft JhengHei", "PingFang TC"},
        {"Arial", "Arial"},
        {"simsun-extra", "simsun-extra"},
    };
    for (const Row& row : rows) {
        // Streaming the requested name makes a failure show which row broke.
        EXPECT_EQ(mapFontFamily(row.requested), row.family) << row.requested;
    }
}

// The first comma-separated entry is taken, with surrounding spaces and single or double quotes
// removed; a lone generic name is returned as it is.
TEST(FontFamilyMap, FirstFamilyOfACssList) {
    EXPECT_EQ(firstFontFamily("'Microsoft YaHei', Arial, sans-serif"), "Microsoft YaHei");
    EXPECT_EQ(firstFontFamily("\"Comic Sans\""), "Comic Sans");
    EXPECT_EQ(firstFontFamily(" Arial , serif"), "Arial");
    EXPECT_EQ(firstFontFamily("sans-serif"), "sans-serif");
}

TEST_F(CanvasFontTest, FamilyTextIsMatchedAsOnePlainName) {
    // Neither a second family after a comma, nor anything looking like a description or markup,
    // selects a font: each names one family that does not exist, so the default font serves.
    const std::string fallback = lookupFont({20, 0, "No Such Family", false, false}).familyName();
    for (const char* hostile : {"No Such Family, DejaVu Sans Mono", "DejaVu Sans Mono\", monospace",
                                "<span font='DejaVu Sans Mono'>x</span>", "DejaVu Sans Mono Bold 40"}) {
        EXPECT_EQ(lookupFont({20, 0, hostile, false, false}).familyName(), fallback) << hostile;
    }
    // Without this control the loop could pass even if DejaVu Sans Mono were simply not installed.
    EXPECT_NE(lookupFont({20, 0, "DejaVu Sans Mono", false, false}).familyName(), fallback);
}

TEST_F(CanvasFontTest, TextIsLaidOutAsPlainText) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    const float markup = font.measureText("<b>x</b>", false, false, 20);
    const float literal = font.measureText("x", false, false, 20);
    // "<b>x</b>" is eight characters; parsed as markup it would be about one "x" wide, so a factor
    // of 5 separates the two cases while leaving room for narrow brackets.
    EXPECT_GT(markup, literal * 5) << "the tags are characters, not markup";
}

TEST_F(CanvasFontTest, WidthGrowsWithSizeAndText) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    const float ten = font.measureText("Hello", false, false, 10);
    const float twenty = font.measureText("Hello", false, false, 20);
    EXPECT_GT(ten, 10);
    // Width scales with size: "Hello" at 20px must be within one pixel of twice its width at 10px.
    EXPECT_NEAR(twenty, ten * 2, 1);
    EXPECT_GT(font.measureText("Hello world", false, false, 10), ten);
    EXPECT_GT(font.measureText("Hello", true, false, 20), twenty * 1.05f) << "bold is wider";
    // Empty text measures exactly 0, not one glyph's advance.
    EXPECT_EQ(font.measureText("", false, false, 20), 0);
}

TEST_F(CanvasFontTest, ChineseTextHasGlyphs) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    Font& f = lookupFont({20, 0, "sans-serif", false, false});
    // Each of the four characters takes three UTF-8 bytes, yet shaping must give one glyph per
    // character, not per byte.
    EXPECT_EQ(f.line("中文文字").glyphCount(), 4);
    // CJK characters are about one em wide each.
    EXPECT_NEAR(font.measureText("中文文字", false, false, 20), 80, 8);
}

// fitText returns -1 when the whole text fits (limit equal to or above its width), 0 when nothing
// fits, and otherwise a byte count whose prefix fits while one more character would not.
TEST_F(CanvasFontTest, FitTextCutsBetweenCharacters) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    const std::string text = "abcdefghij";
    const float whole = font.measureText(text, false, false, 20);
    EXPECT_EQ(font.fitText(text, false, false, whole, 20), -1);
    EXPECT_EQ(font.fitText(text, false, false, whole + 50, 20), -1);
    EXPECT_EQ(font.fitText(text, false, false, 0, 20), 0);
    const int32_t half = font.fitText(text, false, false, whole / 2, 20);
    ASSERT_GT(half, 0);
    ASSERT_LT(half, 10);
    EXPECT_LE(font.measureText(text.substr(0, static_cast<size_t>(half)), false, false, 20),
              whole / 2 + 0.01f);
    EXPECT_GT(font.measureText(text.substr(0, static_cast<size_t>(half) + 1), false, false, 20), whole / 2);

    const std::string chinese = "中文文字测试";
    const int32_t cut = font.fitText(chinese, false, false, 45, 20);
    // At about 20px per character, 45px fits roughly two characters, i.e. 6 bytes; any multiple of
    // 3 is a character boundary.
    EXPECT_EQ(cut % 3, 0) << "never inside a character's bytes";
    EXPECT_GT(cut, 0);
}

TEST_F(CanvasFontTest, TextHeightIsTheFontsLineHeight) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    const float height = font.getTextHeight(false, false, 20);
    // Line height exceeds the 20px size because it includes the ascent, descent and any gap, and
    // it doubles with size.
    EXPECT_GT(height, 20);
    EXPECT_LT(height, 30);
    EXPECT_NEAR(font.getTextHeight(false, false, 40), height * 2, 1);
}

TEST_F(CanvasFontTest, FontsAreCachedPerKey) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    font.measureText("a", false, false, 20);
    font.measureText("b", false, false, 20);
    // Different text at the same family, size and style reuses one cached font; bold is part of
    // the key and adds a second entry.
    EXPECT_EQ(fontCacheSize(), 1u);
    font.measureText("a", true, false, 20);
    EXPECT_EQ(fontCacheSize(), 2u);
    clearFontCache();
    EXPECT_EQ(fontCacheSize(), 0u);
}

// A text whose scale animates needs a new font every frame: the cache keeps a bounded number,
// dropping the least recently used, while a queued draw keeps the font it was made with.
TEST_F(CanvasFontTest, TheCacheIsBoundedAndQueuedDrawsKeepTheirFont) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    auto queued = font.makeFillTextCommand("Hi", 0xFF0000FF, false, false, 0, 0,
                                           Transform2D{2, 0, 0, 2, 0, 0}, 0, 0, 20, 1);
    // A weak_ptr watches the font's lifetime without extending it, so expiry shows exactly when
    // the last owner lets go.
    const std::weak_ptr<const Font> queuedFont = queued->font().weak_from_this();
    const std::weak_ptr<const Font> first = lookupFont({100, 0, "sans-serif", false, false}).weak_from_this();
    std::weak_ptr<const Font> steady;
    // Each frame measures at a new size (100, 100.5, 101, …), adding one font per frame; the 20px
    // lookup each frame keeps that font the most recently used.
    for (size_t frame = 0; frame < kMostCachedFonts + 40; ++frame) {
        font.measureText("a", false, false, 100 + static_cast<float>(frame) * 0.5f);
        steady = lookupFont({20, 0, "sans-serif", false, false}).weak_from_this();
    }
    EXPECT_EQ(fontCacheSize(), kMostCachedFonts);
    // The 100px font is reused in frame 0 and never again, so it becomes the oldest entry and is
    // dropped once the bound is passed.
    EXPECT_TRUE(first.expired()) << "the least recently used font goes";
    EXPECT_FALSE(steady.expired()) << "a font used every frame stays";
    ASSERT_FALSE(queuedFont.expired());
    // The queued command was built under a 2x transform, so its font is 20 × 2 = 40px.
    EXPECT_FLOAT_EQ(queued->font().size(), 40);
    clearFontCache();
    EXPECT_FALSE(queuedFont.expired()) << "held until the draw is done";
    queued.reset();
    EXPECT_TRUE(queuedFont.expired());
}

// A 2x uniform transform lays the text out at 40px with scale 2, and place() halves the 80×60
// bitmap back to a 40×30 quad.
TEST_F(CanvasFontTest, ScaledTextIsLaidOutAtTheScaledSize) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    auto command = font.makeFillTextCommand("Hi", 0xFF0000FF, false, false, 0, 0,
                                            Transform2D{2, 0, 0, 2, 0, 0}, 0, 0, 20, 1);
    EXPECT_FLOAT_EQ(command->font().size(), 40);
    EXPECT_FLOAT_EQ(command->scale(), 2);
    // The colour is passed as 0xFF0000FF, but colour() gives 0xFF0000 with the low byte gone.
    EXPECT_EQ(command->colour(), 0xFF0000u);
    const TextDrawCommand::Placement at = command->place(80, 60, 0, 0, 60);
    EXPECT_FLOAT_EQ(at.width, 40) << "the quad is half the bitmap";
    EXPECT_FLOAT_EQ(at.height, 30);
}

TEST_F(CanvasFontTest, BaselinesPlaceTheLine) {
    CanvasFont font;
    font.setFontPath("sans-serif");
    struct Row {
        int32_t baseline;
        const char* name;
    };
    const Font& f = lookupFont({20, 0, "sans-serif", false, false});
    // A bitmap whose baseline lies 30 pixels below its top: where does that top land for y = 100?
    for (const Row row : {Row{0, "alphabetic"}, Row{1, "top"}, Row{3, "middle"}, Row{5, "bottom"}}) {
        auto command =
            font.makeFillTextCommand("x", 0xFF, false, false, row.baseline, 0, Transform2D(), 10, 100, 20, 1);
        const float top = command->place(40, 40, 0, 30, 10).top;
        // The bitmap's baseline lies 30 pixels below its top, per the fourth argument to place().
        const float baseline = top + 30;
        switch (row.baseline) {
            case 0:
                EXPECT_FLOAT_EQ(baseline, 100) << row.name;
                break;
            case 1:
                EXPECT_FLOAT_EQ(baseline - f.ascent(), 100) << row.name << ": the ascent's top at y";
                break;
            case 3:
                // For middle, the baseline lies (ascent − descent) / 2 below y.
                EXPECT_FLOAT_EQ(baseline, 100 + (f.ascent() - f.descent()) / 2) << row.name;
                break;
            default:
                EXPECT_FLOAT_EQ(baseline + f.descent(), 100) << row.name << ": the descent's bottom at y";
        }
    }
    auto right = font.makeFillTextCommand("x", 0xFF, false, false, 0, 2, Transform2D(), 100, 50, 20, 1);
    // Right alignment (2) ends the 36-wide line at x, less the offset of 2: left = 100 − 36 − 2 =
    // 62.
    EXPECT_FLOAT_EQ(right->place(40, 40, 2, 30, 36).left, 100 - 36 - 2) << "right-aligned ends at x";
    auto center = font.makeFillTextCommand("x", 0xFF, false, false, 0, 1, Transform2D(), 100, 50, 20, 1);
    // Centre alignment (1) puts half the 36-pixel advance left of x: 100 − 18 = 82.
    EXPECT_FLOAT_EQ(center->place(40, 40, 0, 30, 36).left, 100 - 18);
}

// A page's text sits as browsers put it: "top" at the em box's top, "middle" halfway down the
// em box and "hanging" at four fifths of the ascent (the font's ascent put bold 40px text 8
// pixels lower than a browser does).
TEST_F(CanvasFontTest, PageBaselinesPlaceTheLineAsBrowsers) {
    CanvasFont font;
    font.setFontPath("Arial");
    const Font& f = lookupFont({40, 0, "Arial", true, false});
    // Unless the em box's top differs clearly from the ascent's, the "top" row could not tell the
    // browser rule from the plain one.
    ASSERT_LT(f.emAscent(), f.ascent() - 4) << "the em box's top lies well below the ascent's";
    struct Row {
        int32_t baseline;
        float offset;  // baseline below y
    };
    // At 40px, "middle" is emAscent − 20, which is half the em below the em box's top; "bottom"
    // raises the baseline by the descent.
    for (const Row row : {Row{TextBaselineTop, f.emAscent()}, Row{TextBaselineHanging, f.ascent() * 0.8f},
                          Row{TextBaselineMiddle, f.emAscent() - 20}, Row{TextBaselineAlphabetic, 0},
                          Row{TextBaselineBottom, -f.descent()}}) {
        auto command = font.makeFillTextCommand(
            "x", 0xFF, true, false, row.baseline | kTextBaselineAsBrowsers, 0, Transform2D(), 10, 100, 40, 1);
        EXPECT_FLOAT_EQ(command->place(40, 40, 0, 30, 10).top + 30, 100 + row.offset) << row.baseline;
    }
}

// If the system file is absent the stream fails and an empty string comes back, so the tests that
// register it fail rather than skip.
std::string monoFontBytes() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(CanvasFontTest, FontFilesRegisterAndServeByName) {
    testing::GameFolderSandbox sandbox("mono.ttf", monoFontBytes());
    // A missing file gives an empty family name, not an error.
    EXPECT_EQ(loadFontFile("/no/such/font.ttf"), "");
    const std::string mono = sandbox.base() + "/game/mono.ttf";
    const std::string name = loadFontFile(mono);
    // The returned name is the font's own family name, not derived from the file name "mono.ttf".
    EXPECT_EQ(name, "DejaVuSansMono");
    CanvasFont byPath;
    byPath.setFontPath(mono);
    CanvasFont byName;
    byName.setFontPath(name);
    // A monospaced font: "iii" and "MMM" are equally wide.
    EXPECT_FLOAT_EQ(byPath.measureText("iii", false, false, 20), byPath.measureText("MMM", false, false, 20));
    EXPECT_FLOAT_EQ(byName.measureText("iii", false, false, 20), byName.measureText("MMM", false, false, 20));
}

// The font library reads a font file by name whenever it needs glyphs, long after the check: the
// name it is given leads to the file opened at the check, not through a link put in its place.
TEST_F(CanvasFontTest, TheFontLibraryReadsTheFileOpenedAtTheCheck) {
    const std::string bytes = monoFontBytes();
    testing::GameFolderSandbox sandbox("mono.ttf", bytes);
    const std::string mono = sandbox.base() + "/game/mono.ttf";
    ASSERT_EQ(loadFontFile(mono), "DejaVuSansMono");
    FcFontSet* added = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
    ASSERT_TRUE(added && added->nfont > 0);
    FcChar8* file = nullptr;
    // The font just registered is the last pattern in fontconfig's application set; its FC_FILE is
    // the path fontconfig will read glyphs from later.
    ASSERT_EQ(FcPatternGetString(added->fonts[added->nfont - 1], FC_FILE, 0, &file), FcResultMatch);
    const std::string registered = reinterpret_cast<const char*>(file);

    // The game file is moved away and a link to other bytes put at its old path; the check passes
    // only if the registered path still yields the original bytes.
    std::filesystem::rename(mono, sandbox.base() + "/game/moved.ttf");
    std::ofstream(sandbox.base() + "/outside/mono.ttf", std::ios::binary) << "not the game's font";
    std::filesystem::create_symlink(sandbox.base() + "/outside/mono.ttf", mono);
    std::ifstream in(registered, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == bytes) << registered;
}

// A font file outside the game's roots is no font file: the family falls back as for a missing one.
TEST_F(CanvasFontTest, FontFilesLoadOnlyFromTheGamesRoots) {
    testing::GameFolderSandbox sandbox("mono.ttf", monoFontBytes());
    for (const auto& c : sandbox.cases()) {
        // For each sandbox case, fontFilePath is empty exactly when the path is not allowed, and
        // loadFontFile then registers nothing and returns an empty name.
        EXPECT_EQ(fontFilePath(c.path).empty(), !c.allowed) << c.name;
        EXPECT_EQ(loadFontFile(c.path), c.allowed ? "DejaVuSansMono" : "") << c.name;
    }
}

}  // namespace
}  // namespace tavix
