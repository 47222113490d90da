#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "oskit/text/FontLibrary.h"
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

TEST(Utf16, OffsetsCountSurrogatePairsAsTwoUnits) {
    const std::string text = "a中\xF0\x9F\x98\x80z";  // a, 中 (3 bytes), U+1F600 (4 bytes), z
    EXPECT_EQ(utf16Length(text), 5u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 1), 1u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 2), 4u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 4), 8u);
    EXPECT_EQ(utf8OffsetOfUtf16Index(text, 99), text.size());
}
