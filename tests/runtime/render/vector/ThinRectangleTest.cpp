// Rectangles under two pixels across, drawn with each paint kind and with operations that draw
// over what is there and that replace the canvas: every pixel takes the part of it the rectangle
// covers, once, also where both edges cross one pixel.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using test::colorNear;
using vectortest::Pixel;
using vectortest::VectorGLTest;

// The test casts the loop index 0, 1 or 2 to this, and the same index picks the printed name, so
// the order must match the kinds array.
enum class PaintKind { Solid, Gradient, Pattern };

// Channels of 100, 50 and 25 out of 255 at alpha 0.6; the tests expect them premultiplied, so a
// fully covered pixel reads about 60, 30, 15, 153.
constexpr VectorColor kColour{100 / 255.0f, 50 / 255.0f, 25 / 255.0f, 0.6f};

// The length of [from, from + size] inside the pixel [cell, cell + 1].
float overlap(float from, float size, int cell) {
    // For from 10.5 and size 1.5: cell 10 gives 11 - 10.5 = 0.5, cell 11 gives 12 - 11 = 1, cell
    // 12 gives 0; a cell the span misses gives a negative length that the clamp turns into 0.
    return std::clamp(std::min(from + size, cell + 1.0f) - std::max(from, static_cast<float>(cell)), 0.0f,
                      1.0f);
}

class ThinRectangleTest : public VectorGLTest {
protected:
    // Every kind is set up for the same colour (a gradient with matching stops, or opaque texels
    // with white inner and outer colours at kColour's alpha), so one expected value serves all
    // three.
    void usePaint(PaintKind kind) {
        switch (kind) {
            case PaintKind::Solid:
                renderer->fillColor(kColour);
                break;
            case PaintKind::Gradient:
                renderer->fillPaint(renderer->linearGradient({{0, kColour}, {1, kColour}}, 0, 0, 50, 0));
                break;
            case PaintKind::Pattern: {
                const uint8_t texels[16] = {100, 50, 25, 255, 100, 50, 25, 255,
                                            100, 50, 25, 255, 100, 50, 25, 255};
                VectorPaint paint;
                paint.image = backend().createTexture(
                    TextureRGBA, 2, 2,
                    TextureNearest | TexturePremultiplied | TextureRepeatX | TextureRepeatY, texels);
                paint.extent[0] = paint.extent[1] = 2;
                paint.inner = paint.outer = {1, 1, 1, kColour.a};
                renderer->fillPaint(paint);
                break;
            }
        }
    }
};

// 3 paints by 2 operations by 3 widths by 3 heights by 2 origins make 108 drawings, each onto a
// cleared transparent target, where drawing over and replacing both leave just the coverage-scaled
// colour.
TEST_F(ThinRectangleTest, EachPixelTakesTheCoverageOfBothEdgesOnce) {
    const char* const kinds[] = {"solid", "gradient", "pattern"};
    const struct {
        const char* name;
        int index;
    } operations[] = {{"source-over", 0}, {"copy", 9}};
    const float sizes[] = {1, 0.5f, 1.5f};
    // Origin 10 puts the edges of size 1 on pixel borders, 10.5 splits it over two pixels, and
    // size 0.5 at either origin puts both edges inside one pixel.
    const float origins[] = {10, 10.5f};
    for (int kind = 0; kind < 3; ++kind) {
        for (const auto& operation : operations) {
            for (float w : sizes) {
                for (float h : sizes) {
                    for (float origin : origins) {
                        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                        GLState::clearColor(0, 0, 0, 0);
                        GLState::clear(GL_COLOR_BUFFER_BIT);
                        // Save and restore keep the operation and paint out of draw() and the next
                        // case.
                        renderer->save();
                        renderer->globalCompositeOperation(operation.index);
                        usePaint(static_cast<PaintKind>(kind));
                        const float x = origin;
                        const float y = origin + 3;
                        renderer->fillRect(x, y, w, h);
                        renderer->restore();
                        draw();
                        // The window reaches past every rectangle (x 10 to 12, y 13 to 15), so
                        // pixels outside are checked for zero too.
                        for (int py = 11; py < 17; ++py) {
                            for (int px = 8; px < 14; ++px) {
                                // For x 10.5, w 1.5, y 13.5, h 0.5, pixel (11, 13) gets cover 1 *
                                // 0.5 = 0.5, so red 30 and alpha about 77.
                                const float cover = overlap(x, w, px) * overlap(y, h, py);
                                const Pixel got = pixel(px, py);
                                const std::array<int, 4> want{
                                    static_cast<int>(std::lround(100 * kColour.a * cover)),
                                    static_cast<int>(std::lround(50 * kColour.a * cover)),
                                    static_cast<int>(std::lround(25 * kColour.a * cover)),
                                    static_cast<int>(std::lround(255 * kColour.a * cover))};
                                EXPECT_TRUE(colorNear(got, want, 3))
                                    << kinds[kind] << ' ' << operation.name << ' ' << w << 'x' << h << " at "
                                    << x << ',' << y << ", pixel " << px << ',' << py;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The blue fill covers the checked window, so each pixel keeps 255 times its uncovered part in
// blue and alpha; size 1 at origin 10.5 covers a quarter of pixel (10, 10), leaving about 191.
TEST_F(ThinRectangleTest, ClearingTakesAwayTheCoveredPartOnce) {
    const float sizes[] = {1, 0.5f, 1.5f};
    const float origins[] = {10, 10.5f};
    for (float w : sizes) {
        for (float origin : origins) {
            renderer->fillColor({0, 0, 1, 1});
            renderer->fillRect(0, 0, 30, 30);
            renderer->clearRect(origin, origin, w, w);
            draw();
            for (int py = 8; py < 14; ++py) {
                for (int px = 8; px < 14; ++px) {
                    const float kept = 1 - overlap(origin, w, px) * overlap(origin, w, py);
                    const int value = static_cast<int>(std::lround(255 * kept));
                    EXPECT_TRUE(colorNear(pixel(px, py), {0, 0, value, value}, 3))
                        << w << 'x' << w << " at " << origin << ", pixel " << px << ',' << py;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavix
