#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <string>

#include "oskit/text/FontLibrary.h"
#include "oskit/text/FontMapWorkers.h"
#include "oskit/text/TextLayout.h"
#include "tests/support/ScratchDirectory.h"

using namespace oskit::text;

namespace {

class Fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(FontLibrary::loadAliases(std::string(TAVIX_SOURCE_DIR) + "/resources/fonts/fonts.conf"));
    }
};

int loadedWeight(const Font& font) {
    TextLayout layout;
    layout.setFont(font);
    PangoContext* context = pango_layout_get_context(layout.pango());
    const FontDescriptionPtr description = makeFontDescription(font);
    PangoFont* loaded = pango_font_map_load_font(FontLibrary::fontMap(), context, description.get());
    PangoFontDescription* described = pango_font_describe(loaded);
    const int weight = pango_font_description_get_weight(described);
    pango_font_description_free(described);
    g_object_unref(loaded);
    return weight;
}

}  // namespace

TEST_F(Fonts, AppFamiliesResolveToTheShippedFonts) {
    struct Row {
        const char* name;
        const char* family;
    } rows[] = {
        {"PingFang SC", "WenQuanYi Micro Hei"},
        {"PingFangSC-Regular", "WenQuanYi Micro Hei"},
        {"PingFangSC-Medium", "WenQuanYi Micro Hei"},
        {"Songti SC", "WenQuanYi Micro Hei"},
        {"simsun", "WenQuanYi Micro Hei"},
        {"Helvetica", "DejaVu Sans"},
        {"Helvetica-Bold", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"system", "DejaVu Sans"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FontLibrary::resolvedFamily(row.name), row.family) << row.name;
    }
}

TEST_F(Fonts, PostScriptNamesCarryTheirWeight) {
    EXPECT_GE(loadedWeight(Font::named("Helvetica-Bold", 14)), PANGO_WEIGHT_BOLD);
    EXPECT_LT(loadedWeight(Font::named("Helvetica", 14)), PANGO_WEIGHT_BOLD);
    EXPECT_GE(loadedWeight(Font::boldSystem(14)), PANGO_WEIGHT_BOLD);
}

// A base configuration stands in for the system's: only its fonts are seen, the aliases stay on
// top, pango follows, and the system's set comes back on request.
TEST_F(Fonts, ABaseConfigurationReplacesTheSystemsFonts) {
    testsupport::ScratchDirectory scratch("tavix-fonts");
    const std::string serifOnly = scratch.write("serif-only.conf", R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <selectfont>
    <rejectfont><glob>*</glob></rejectfont>
    <acceptfont><glob>/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf</glob></acceptfont>
  </selectfont>
</fontconfig>
)");
    ASSERT_EQ(FontLibrary::resolvedFamily("Helvetica"), "DejaVu Sans");
    ASSERT_TRUE(FontLibrary::useBaseConfiguration(serifOnly));
    EXPECT_EQ(FontLibrary::resolvedFamily("DejaVu Sans"), "DejaVu Serif");
    EXPECT_EQ(FontLibrary::resolvedFamily("Helvetica"), "DejaVu Serif");
    EXPECT_EQ(FontLibrary::matchFamily("monospace", false, false), "DejaVu Serif");
    EXPECT_FALSE(FontLibrary::useBaseConfiguration(scratch / "missing.conf"));
    EXPECT_EQ(FontLibrary::resolvedFamily("DejaVu Sans"), "DejaVu Serif") << "a failed file keeps the set";
    ASSERT_TRUE(FontLibrary::useBaseConfiguration(""));
    EXPECT_EQ(FontLibrary::resolvedFamily("Helvetica"), "DejaVu Sans");
    EXPECT_EQ(FontLibrary::resolvedFamily("PingFang SC"), "WenQuanYi Micro Hei") << "the aliases stayed";
}

TEST_F(Fonts, ChineseAndLatinTextHasAGlyphForEveryCharacterInEveryAlias) {
    for (const char* name : {"PingFang SC", "Helvetica", "Helvetica-Bold", "Arial", "system"}) {
        TextLayout layout;
        layout.setFont(Font::named(name, 16));
        layout.setText("立即领取 Daily gift 每日领取");
        EXPECT_EQ(layout.unknownGlyphCount(), 0) << name;
    }
}

TEST_F(Fonts, LayoutWrapsAtItsWidthAndCutsToItsLineLimit) {
    TextLayout layout;
    layout.setFont(Font::system(14));
    layout.setText("one two three four five six seven eight nine ten eleven twelve");
    const double oneLine = layout.size().height;
    EXPECT_EQ(layout.lineCount(), 1);
    layout.setWidth(80);
    layout.setLineBreak(LineBreak::WordWrap, 0);
    EXPECT_GT(layout.lineCount(), 3);
    EXPECT_LE(layout.size().width, 80.5);
    layout.setLineBreak(LineBreak::WordWrap, 2);
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_NEAR(layout.size().height, 2 * oneLine, oneLine * 0.5);
}

// Every registration of a font file clears pango's font caches, right after text was laid out:
// pango's threads matching that text's fonts must have let go of the font map before each clear
// (a clear meeting one of them crashes the process now and then), however many come in a row.
TEST_F(Fonts, FontCachesAreClearedOnlyOncePangosThreadsAreDone) {
    struct Clears {
        int total = 0;
        int withThreadsRunning = 0;
    } clears;
    // The map announces each clear of its caches as a change of its family list.
    auto onClear = +[](gpointer map, guint, guint, guint, gpointer data) {
        auto* seen = static_cast<Clears*>(data);
        ++seen->total;
        // The signal's emission holds one reference of its own.
        seen->withThreadsRunning += FontMapWorkers::running(PANGO_FONT_MAP(map)) > 1;
    };
    const gulong handler =
        g_signal_connect(FontLibrary::fontMap(), "items-changed", G_CALLBACK(onClear), &clears);
    testsupport::ScratchDirectory scratch("tavix-fonts");
    const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const int registrations = 200;
    for (int i = 0; i < registrations; ++i) {
        // A path of its own each time: a file is registered once a path.
        const std::string path = scratch / ("mono" + std::to_string(i) + ".ttf");
        std::filesystem::create_symlink(file, path);
        FontLibrary::RegisteredFont font;
        ASSERT_TRUE(FontLibrary::registerFontFile(path, font)) << i;
        ASSERT_EQ(font.family, "DejaVu Sans Mono");
        // A size not asked for before, so pango matches and sorts on its threads; the font has
        // every character, so the layout does not wait for the sort.
        TextLayout layout;
        layout.setFont(Font::named(font.family, 8 + i * 0.25));
        layout.setText("Ab1 gx " + std::to_string(i));
        ASSERT_GT(layout.size().width, 0) << i;
    }
    g_signal_handler_disconnect(FontLibrary::fontMap(), handler);
    EXPECT_EQ(clears.total, registrations);
    EXPECT_EQ(clears.withThreadsRunning, 0);
}

TEST(Utf16, OffsetsCountSurrogatePairsAsTwoUnits) {
    const std::string text = "a中\xF0\x9F\x98\x80z";  // a, 中 (3 bytes), U+1F600 (4 bytes), z
    EXPECT_EQ(utf16Length(text), 5u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 1), 1u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 2), 4u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 4), 8u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 99), text.size());
}
