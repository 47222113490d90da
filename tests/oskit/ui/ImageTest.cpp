#include <gtest/gtest.h>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/ViewRenderer.h"
#include "tests/support/ColorNear.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

using Rgba = std::array<std::uint8_t, 4>;
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// A square picture of `side` pixels: a red border `cap` pixels wide at the corners, green along the
// edges between them and blue in the middle, so each of the nine pieces shows where it was drawn.
gl::Image ninePieces(int side, int cap) {
    gl::Image pixels(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool edgeX = x < cap || x >= side - cap;
            const bool edgeY = y < cap || y >= side - cap;
            pixels.setPixel(x, y, edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue));
        }
    }
    return pixels;
}

::testing::AssertionResult at(const gl::Image& image, int x, int y, const Rgba& expected) {
    return tavix::test::colorNear(image.pixel(x, y), {expected[0], expected[1], expected[2], expected[3]}, 8)
           << " at (" << x << ", " << y << ")";
}

}  // namespace

// Drawn larger, a stretchable image keeps its corners at their size (at any pixel density) and
// stretches the edges and middle; drawn smaller than its caps, the caps shrink and meet.
TEST(Image, CapInsetsKeepTheCornersAndStretchTheRest) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const auto side = static_cast<int>(30 * scale);
        ImagePtr plain = Image::fromPixels(ninePieces(side, static_cast<int>(10 * scale)), scale);
        ImagePtr stretchy = plain->resizableImage({10, 10, 10, 10});
        EXPECT_FALSE(plain->isResizable());
        ASSERT_TRUE(stretchy->isResizable());
        EXPECT_EQ(stretchy->size(), plain->size());

        ImageView view(stretchy);
        view.setFrame(Rect(0, 0, 100, 60));
        const gl::Image big = ViewRenderer::renderToImage(view, 1.0);
        for (const auto& [x, y] : {std::pair{3, 3}, {96, 3}, {3, 56}, {96, 56}, {8, 8}, {91, 51}}) {
            EXPECT_TRUE(at(big, x, y, kRed));
        }
        for (const auto& [x, y] : {std::pair{12, 5}, {50, 5}, {87, 54}, {5, 30}, {95, 30}}) {
            EXPECT_TRUE(at(big, x, y, kGreen));
        }
        for (const auto& [x, y] : {std::pair{12, 12}, {50, 30}, {87, 47}}) {
            EXPECT_TRUE(at(big, x, y, kBlue));
        }

        view.setFrame(Rect(0, 0, 10, 10));
        const gl::Image small = ViewRenderer::renderToImage(view, 1.0);
        EXPECT_TRUE(at(small, 2, 2, kRed));
        EXPECT_TRUE(at(small, 7, 7, kRed));
    }
    // A button's background stretches the same way; a plain image still scales as a whole.
    ImagePtr plain = Image::fromPixels(ninePieces(30, 10));
    Button button(Rect(0, 0, 120, 40));
    button.setBackgroundImage(plain->resizableImage({10, 10, 10, 10}));
    const gl::Image stretched = ViewRenderer::renderToImage(button, 1.0);
    EXPECT_TRUE(at(stretched, 14, 4, kGreen));
    EXPECT_TRUE(at(stretched, 60, 20, kBlue));
    button.setBackgroundImage(plain);
    EXPECT_TRUE(at(ViewRenderer::renderToImage(button, 1.0), 14, 4, kRed));
}

TEST(Image, CapInsetsAreClampedToTheImage) {
    ImagePtr image = Image::filled({20, 10}, 1, 0, 0, 1);
    EXPECT_EQ(image->resizableImage({-3, 15, 20, 9})->capInsets(), (EdgeInsets{0, 15, 10, 5}));
    EXPECT_FALSE(image->resizableImage({})->isResizable());
}

// Each turn moves every pixel to its turned place, keeps the scale and turns the cap insets.
TEST(Image, OrientationRedrawsThePixelsTurned) {
    // 3 × 2 pixels, each with its own red value.
    gl::Image pixels(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            pixels.setPixel(x, y, {static_cast<std::uint8_t>(40 * (y * 3 + x) + 20), 0, 0, 255});
        }
    }
    ImagePtr source = Image::fromPixels(pixels, 2)->resizableImage({0.5, 0, 0, 1});
    const struct {
        const char* name;
        ImageOrientation orientation;
        int width, height;
        // Where source pixel (x, y) lands.
        std::pair<int, int> (*place)(int x, int y);
        EdgeInsets caps;
    } turns[] = {
        {"up", ImageOrientation::Up, 3, 2, [](int x, int y) { return std::pair{x, y}; }, {0.5, 0, 0, 1}},
        {"down", ImageOrientation::Down, 3, 2, [](int x, int y) { return std::pair{2 - x, 1 - y}; }, {0, 1, 0.5, 0}},
        {"right", ImageOrientation::Right, 2, 3, [](int x, int y) { return std::pair{1 - y, x}; }, {0, 0, 1, 0.5}},
        {"left", ImageOrientation::Left, 2, 3, [](int x, int y) { return std::pair{y, 2 - x}; }, {1, 0.5, 0, 0}},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.name);
        ImagePtr turned = source->withOrientation(turn.orientation);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->pixelWidth(), turn.width);
        EXPECT_EQ(turned->pixelHeight(), turn.height);
        EXPECT_EQ(turned->scale(), 2);
        EXPECT_EQ(turned->capInsets(), turn.caps);
        const gl::Image out = imageFromSurface(turned->surface());
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const auto [tx, ty] = turn.place(x, y);
                EXPECT_EQ(out.pixel(tx, ty), pixels.pixel(x, y)) << x << "," << y;
            }
        }
    }
}
