// Clip rectangles whose edges cross pixels, on real GL with the pixels read back: the part of an
// edge pixel a clip covers takes the draw under each blend mode, the rest keeps the target; draws
// with a filter in place are clipped alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/renderer/ShaderTable.h"
#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"
#include "tests/support/TestArtifacts.h"

namespace tavix::displaylisttest {
namespace {

class CoverageClip : public RendererGLTest {
protected:
    FilterRecord* filter(int32_t type, const std::string& vertex, const std::string& fragment,
                         const std::string& names, std::vector<double> values) {
        auto* record = new FilterRecord();
        record->setFilterType(type);
        record->setFilterData(vertex, fragment, names);
        record->setUniformValues(std::move(values));
        return record;
    }
};

// An opaque ground, then a half-transparent square whose mask rectangle starts half a pixel into
// column 8 and ends half a pixel into column 29: both are half covered; columns 30 on are outside
// the clip but under the square.
TEST_F(CoverageClip, AnEdgePixelTakesTheDrawByTheCoveredPartUnderEveryBlendMode) {
    const Pixel ground{200, 100, 40, 255};
    const int32_t under = solidImage(kSize, kSize, ground);
    const int32_t over = solidImage(32, 32, Pixel{0, 0, 200, 128});
    // The square premultiplied, as GL blends it.
    const double source[4] = {0, 0, 200.0 * 128 / 255, 128};
    const double alpha = 128.0 / 255;
    struct Case {
        int32_t mode;
        // The blend of the source, its alpha scaled by `c`, over a ground channel.
        double (*blend)(double ground, double source, double alpha, double c);
    };
    const Case cases[] = {
        {0, [](double g, double s, double a, double c) { return s * c + g * (1 - a * c); }},
        {1, [](double g, double s, double, double c) { return std::min(255.0, g + s * c); }},
        {2, [](double g, double, double a, double c) { return g * (1 - a * c); }},
        // Keeps the ground by the source's alpha; uncovered, it keeps it whole.
        {3, [](double g, double, double a, double c) { return g * (1 - c + a * c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("blend mode " + std::to_string(c.mode));
        ContainerNode* scene = container(*stage);
        bitmap(*scene, under, kSize, kSize);
        BitmapNode* square = bitmap(*scene, over, 32, 32);
        square->setX(8);
        square->setY(8);
        square->setBlendMode(c.mode);
        square->setMaskRect(Rect{0.5f, 0, 21, 32});
        render();
        const oskit::gl::Image shot = screen();
        writePng(
            testsupport::artifactPath("displaylist-coverage-clip-blend-" + std::to_string(c.mode) + ".png"),
            shot);
        for (const auto& [x, covered] :
             {std::pair{20, 1.0}, std::pair{8, 0.5}, std::pair{29, 0.5}, std::pair{34, 0.0}}) {
            Pixel expected{};
            for (size_t k = 0; k < 4; ++k) {
                expected[k] =
                    static_cast<uint8_t>(std::lround(c.blend(ground[k], source[k], alpha, covered)));
            }
            EXPECT_TRUE(near(shot.pixel(x, 20), expected, 3))
                << "column " << x << ": " << testing::PrintToString(shot.pixel(x, 20)) << ", expected "
                << testing::PrintToString(expected);
        }
        stage->removeChild(*scene);
    }
}

// A canvas shown at twice its size: a clip's edge half a unit into column 10 falls on a whole
// screen pixel, and one a quarter unit in covers half of screen column 20.
TEST_F(CoverageClip, OnAScaledScreenEdgesCoverScreenPixels) {
    ScreenMetrics::setCanvasWidth(kSize / 2);
    ScreenMetrics::setCanvasHeight(kSize / 2);
    ScreenMetrics::update();
    TavixNative::nrResize(kSize / 2, kSize / 2);
    BitmapNode* square = bitmap(*stage, solidImage(kSize / 2, kSize / 2, Pixel{255, 255, 255, 255}), kSize / 2,
                                kSize / 2);
    square->setMaskRect(Rect{10.25f, 0, 5, kSize / 2.0f});
    render();
    // The screen as GL holds it, rows up from the bottom.
    std::vector<uint8_t> rows(static_cast<size_t>(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const auto alphaAt = [&](int column) { return static_cast<int>(rows[(32 * kSize + column) * 4 + 3]); };
    for (const auto& [column, alpha] :
         {std::pair{19, 0}, std::pair{20, 128}, std::pair{25, 255}, std::pair{30, 128}, std::pair{31, 0}}) {
        EXPECT_NEAR(alphaAt(column), alpha, 3) << "screen column " << column;
    }
}

// A colour transform and a custom filter without padding draw in place, through programs of
// their own: clipped by a turned mask rectangle, an identity filter leaves the same pixels as no
// filter, and the clip's uniforms are not taken for the filter's.
TEST_F(CoverageClip, FiltersDrawnInPlaceAreClippedAlike) {
    const int32_t picture = imageData(16, 16, [](int x, int y) {
        return Pixel{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 120,
                     static_cast<uint8_t>(255 - x * 4)};
    });
    const ShaderSource& texture = shaderSource(ShaderTexture);
    const std::string gainFragment = R"(precision lowp float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
uniform float uGain;
void main()
{
    gl_FragColor = texture2D(uSampler, vTextureCoord) * vColor * uGain;
}
)";
    FilterRecord* const filters[] = {
        nullptr,
        filter(FilterTypeColorTransform, "", "", "matrix colorAdd ",
               {16, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 4, 0, 0, 0, 0}),
        filter(FilterTypeCustom, texture.vertex, gainFragment, "uGain ", {1, 1}),
    };
    oskit::gl::Image unfiltered;
    for (FilterRecord* applied : filters) {
        SCOPED_TRACE(applied ? applied->filterType() : 0);
        ContainerNode* turned = container(*stage);
        turned->setX(30);
        turned->setY(2);
        turned->setRotation(35);
        BitmapNode* clipped = bitmap(*turned, picture, 16, 16);
        clipped->setScaleX(3);
        clipped->setScaleY(3);
        clipped->setMaskRect(Rect{2, 3, 11, 12});
        if (applied) {
            clipped->setFilters({ObjectRef<FilterRecord>(applied)});
        }
        render();
        const oskit::gl::Image shot = screen();
        if (!applied) {
            unfiltered = shot;
            writePng(testsupport::artifactPath("displaylist-coverage-clip-turned.png"), shot);
        } else {
            const webgltest::ImageDifference difference = webgltest::compareImages(unfiltered, shot, 1);
            EXPECT_TRUE(difference.within(0.0)) << difference.describe(1);
        }
        stage->removeChild(*turned);
    }
    EXPECT_GT(webgltest::distinctColours(unfiltered), 4u);
    EXPECT_FALSE(logged("uniform not defined"));
}

}  // namespace
}  // namespace tavix::displaylisttest
