// Text lines drawn through the vector renderer's GL back end, read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "oskit/text/FontLibrary.h"
#include "runtime/render/text/CanvasFont.h"
#include "runtime/render/text/Font.h"
#include "runtime/render/text/GlyphRunCommand.h"
#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using vectortest::kHeight;
using vectortest::kWidth;

// Where lines are drawn: texels of the atlas on pixel centres or between them.
struct Placement {
    const char* name;
    float x, y;
    Transform2D matrix;
};
const Placement kPlacements[] = {
    {"whole pixels", 10, 60, Transform2D()},
    {"fractional", 10.37f, 60.61f, Transform2D()},
    {"scaled as the font", 4, 40, Transform2D{1.5f, 0, 0, 1.5f, 0, 0}},
    {"scaled", 5, 30, Transform2D{1.5f, 0, 0, 1.5f, 0, 0}},
    {"squeezed", 0, 0, Transform2D{0.5f, 0, 0, 1, 2, 60}},
    {"rotated", 20, 40, Transform2D{0.94f, 0.34f, -0.34f, 0.94f, 0, 0}},
};

class TextDrawTest : public vectortest::VectorGLTest {
protected:
    static void SetUpTestSuite() {
        VectorGLTest::SetUpTestSuite();
        oskit::text::FontLibrary::loadAliases(TAVIX_SOURCE_DIR "/resources/fonts/fonts.conf");
    }
    void TearDown() override {
        clearFontCache();
        VectorGLTest::TearDown();
    }
    // The rows of the target where a red channel shows, and its columns.
    struct Inked {
        int top = -1, bottom = -1, left = -1, right = -1;
    };
    Inked inked() {
        const std::vector<uint8_t> pixels = readAll();
        Inked box;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (pixels[(static_cast<size_t>(y) * kWidth + x) * 4 + 3] > 128) {
                    box.top = box.top < 0 ? y : box.top;
                    box.bottom = y;
                    box.left = box.left < 0 ? x : std::min(box.left, x);
                    box.right = std::max(box.right, x);
                }
            }
        }
        return box;
    }
    void fillText(const std::string& text, float x, float y, int32_t baseline, int32_t align,
                  const Transform2D& matrix = Transform2D()) {
        std::unique_ptr<QueuedDrawCommand> command;
        if (glyphs) {
            command = font.makeGlyphCommand(text, false, false, baseline, align, matrix, x, y, 30);
            EXPECT_TRUE(command || text.empty()) << "\"" << text << "\" drawn from the atlas";
        } else {
            command = font.makeFillTextCommand(text, 0xFF0000FF, false, false, baseline, align, matrix, x, y,
                                               30, 1);
        }
        renderer->text(std::move(command), {1, 0, 0, 1});
    }

    // Two drawings of one inked line or more, every channel of every pixel within `tolerance`.
    static void expectAlike(const std::vector<uint8_t> (&drawn)[2], int tolerance, const char* name) {
        int inked = 0;
        int worst = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) {
            inked += i % 4 == 3 && drawn[0][i] > 0;
            worst = std::max(worst, std::abs(drawn[0][i] - drawn[1][i]));
        }
        EXPECT_GT(inked, 300) << name;
        EXPECT_LE(worst, tolerance) << name;
    }
    CanvasFont font;
    bool glyphs = false;  // lines drawn from the glyph atlas, else whole
};

// Each case runs with lines drawn whole and drawn glyph by glyph from the atlas.
class TextDrawBothWays : public TextDrawTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TextDrawTest::SetUp();
        glyphs = GetParam();
    }
};

TEST_P(TextDrawBothWays, FillTextDrawsItsColourAtTheBaseline) {
    font.setFontPath("sans-serif");
    fillText("HH", 20, 100, 0, 0);
    draw();
    const Inked box = inked();
    ASSERT_GE(box.top, 0) << "nothing drawn";
    // Capital H: its bottom sits on the baseline, its top about 0.73 em above.
    EXPECT_NEAR(box.bottom, 99, 1);
    EXPECT_NEAR(box.top, 100 - 22, 3);
    EXPECT_NEAR(box.left, 22, 3);
    const auto colour = pixel((box.left + box.right) / 2 - 4, (box.top + box.bottom) / 2);
    EXPECT_GT(colour[0], 200);
    EXPECT_LT(colour[1], 40);
}

TEST_P(TextDrawBothWays, BaselinesAndAlignmentMoveTheLine) {
    font.setFontPath("sans-serif");
    const Font& f = lookupFont({30, 0, "sans-serif", false, false});
    fillText("HH", 100, 40, 1, 2);  // top, right-aligned
    draw();
    const Inked top = inked();
    EXPECT_LE(top.right, 100);
    EXPECT_GE(top.right, 95);
    EXPECT_NEAR(top.bottom, 40 + f.ascent() - 1, 2) << "the baseline lies one ascent below y";
}

TEST_P(TextDrawBothWays, MirroredTextIsStillDrawn) {
    font.setFontPath("sans-serif");
    fillText("HH", 0, 100, 0, 0, Transform2D{-1, 0, 0, 1, 150, 0});
    draw();
    const Inked box = inked();
    ASSERT_GE(box.top, 0);
    EXPECT_LE(box.right, 150);
    EXPECT_GT(box.left, 100);
}

TEST_P(TextDrawBothWays, EmptyTextDrawsNothing) {
    font.setFontPath("sans-serif");
    fillText("", 20, 100, 0, 0);
    draw();
    EXPECT_LT(inked().top, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, TextDrawBothWays, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Glyphs" : "WholeLine"; });

// A line from the atlas lands on the pixels the whole line's bitmap gives, at whole and fractional
// positions, scaled and rotated; from the second time on it is one block of the atlas.
TEST_F(TextDrawTest, GlyphsFromTheAtlasMatchTheLineDrawnWhole) {
    font.setFontPath("sans-serif");
    for (const Placement& row : kPlacements) {
        std::vector<uint8_t> drawn[2];
        for (int way = 0; way < 2; ++way) {
            glyphs = way == 1;
            GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            GLState::clear(GL_COLOR_BUFFER_BIT);
            fillText("Quick fox, jumpy W.", row.x, row.y, 0, 0, row.matrix);
            draw();
            drawn[way] = readAll();
        }
        expectAlike(drawn, 3, row.name);
    }
    auto command = font.makeGlyphCommand("Quick fox, jumpy W.", false, false, 0, 0, Transform2D(), 10, 60, 30);
    auto* glyphRun = dynamic_cast<GlyphRunCommand*>(command.get());
    ASSERT_TRUE(glyphRun);
    EXPECT_EQ(glyphRun->quadCount(), 1u);
}

// A line's first draw from the atlas gives the pixels its later draws give (later it may come as
// one block of the atlas), where the atlas's texels do not land one to one on pixels (squeezed,
// fractional, turned) as where they do, drawn by GL or on the CPU. Each case draws a line of its
// own, new to the atlas.
TEST_F(TextDrawTest, ALineDrawsAlikeTheFirstTimeAndLater) {
    font.setFontPath("sans-serif");
    for (int cpu = 0; cpu < 2; ++cpu) {
        backend().setSoftwareRaster(cpu == 1);
        for (const Placement& row : kPlacements) {
            const std::string name = std::string(row.name) + (cpu ? " on the CPU" : "");
            const std::string text = "Squeezed text " + name;
            std::vector<uint8_t> drawn[3];
            for (std::vector<uint8_t>& pixels : drawn) {
                GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                GLState::clear(GL_COLOR_BUFFER_BIT);
                renderer->text(font.makeGlyphCommand(text, true, false, 0, 0, row.matrix, row.x, row.y, 14),
                               {1, 1, 1, 1});
                draw();
                pixels = readAll();
            }
            int inked = 0;
            for (size_t i = 3; i < drawn[0].size(); i += 4) {
                inked += drawn[0][i] > 0;
            }
            EXPECT_GT(inked, 100) << name;
            for (int later = 1; later < 3; ++later) {
                int differing = 0;
                for (size_t i = 0; i < drawn[0].size(); ++i) {
                    differing += drawn[0][i] != drawn[later][i];
                }
                EXPECT_EQ(differing, 0) << name << ": draw " << later + 1 << " against the first";
            }
        }
    }
}

// Upright lines from the atlas drawn on the CPU land on the pixels GL gives them, one line or
// several overlapping in one command, opaque or translucent; scaled and turned ones stay with GL.
TEST_F(TextDrawTest, GlyphsDrawnOnTheCpuMatchTheGlDrawing) {
    font.setFontPath("sans-serif");
    glyphs = true;
    struct Row {
        const char* name;
        float x, y;
        Transform2D matrix;
        VectorColor colour;
    };
    const Row rows[] = {
        {"whole pixels", 10, 60, Transform2D(), {1, 0, 0, 1}},
        {"fractional", 10.37f, 60.61f, Transform2D(), {1, 0, 0, 1}},
        {"translucent", 10.5f, 60.25f, Transform2D(), {0.2f, 0.4f, 0.9f, 0.6f}},
        {"scaled", 5, 30, Transform2D{1.5f, 0, 0, 1.5f, 0, 0}, {1, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> drawn[2];
        for (int way = 0; way < 2; ++way) {
            backend().setSoftwareRaster(way == 1);
            GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            GLState::clear(GL_COLOR_BUFFER_BIT);
            for (int line = 0; line < 3; ++line) {
                renderer->text(font.makeGlyphCommand("Quick fox, jumpy W.", false, false, 0, 0, row.matrix, row.x,
                                                     row.y + static_cast<float>(line) * 9.5f, 30),
                               row.colour);
            }
            draw();
            drawn[way] = readAll();
        }
        // 8-bit rounding at each of the overlapping lines.
        expectAlike(drawn, 6, row.name);
    }
}

// Lines of one colour queued one after another draw in one call; another colour starts another.
TEST_F(TextDrawTest, LinesOfOneColourMergeIntoOneCall) {
    font.setFontPath("sans-serif");
    glyphs = true;
    for (int i = 0; i < 5; ++i) {
        fillText("row " + std::to_string(i), 10, 30 + static_cast<float>(i) * 20, 0, 0);
    }
    EXPECT_EQ(backend().callCount(), 1u);
    renderer->text(font.makeGlyphCommand("blue", false, false, 0, 0, Transform2D(), 120, 30, 30),
                   {0, 0, 1, 1});
    EXPECT_EQ(backend().callCount(), 2u);
    draw();
    const Inked box = inked();
    EXPECT_LT(box.top, 30);
    EXPECT_GT(box.bottom, 100) << "the fifth row is there";
}

}  // namespace
}  // namespace tavix
