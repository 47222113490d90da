// Text lines drawn through the vector renderer's GL back end, read back.
#include <gtest/gtest.h>

#include "oskit/text/FontLibrary.h"
#include "runtime/render/text/CanvasFont.h"
#include "runtime/render/text/Font.h"
#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using vectortest::kHeight;
using vectortest::kWidth;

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
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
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
        renderer->text(
            font.makeFillTextCommand(text, 0xFF0000FF, false, false, baseline, align, matrix, x, y, 30, 1),
            1);
    }

    CanvasFont font;
};

TEST_F(TextDrawTest, FillTextDrawsItsColourAtTheBaseline) {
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

TEST_F(TextDrawTest, BaselinesAndAlignmentMoveTheLine) {
    font.setFontPath("sans-serif");
    const Font& f = lookupFont({30, 0, "sans-serif", false, false});
    fillText("HH", 100, 40, 1, 2);  // top, right-aligned
    draw();
    const Inked top = inked();
    EXPECT_LE(top.right, 100);
    EXPECT_GE(top.right, 95);
    EXPECT_NEAR(top.bottom, 40 + f.ascent() - 1, 2) << "the baseline lies one ascent below y";
}

TEST_F(TextDrawTest, MirroredTextIsStillDrawn) {
    font.setFontPath("sans-serif");
    fillText("HH", 0, 100, 0, 0, Transform2D{-1, 0, 0, 1, 150, 0});
    draw();
    const Inked box = inked();
    ASSERT_GE(box.top, 0);
    EXPECT_LE(box.right, 150);
    EXPECT_GT(box.left, 100);
}

TEST_F(TextDrawTest, EmptyTextDrawsNothing) {
    font.setFontPath("sans-serif");
    fillText("", 20, 100, 0, 0);
    draw();
    EXPECT_LT(inked().top, 0);
}

}  // namespace
}  // namespace tavix
