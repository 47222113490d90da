// Shapes under two pixels across (rectangles, rect() paths upright and turned, thin polygons),
// drawn with each paint kind and with operations that draw over what is there, that replace the
// canvas and that replace where drawn: every pixel takes the part of it the shape covers, once,
// also where opposite edges cross one pixel.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using test::colorNear;
using vectortest::Pixel;
using vectortest::VectorGLTest;

// Cast from loop indices 0 to 2, which also index kPaintNames, so this order must stay.
enum class PaintKind { Solid, Gradient, Pattern };

// Expected pixels are these channels times alpha times coverage, as the target holds premultiplied
// colour.
constexpr VectorColor kColour{100 / 255.0f, 50 / 255.0f, 25 / 255.0f, 0.6f};

// The length of [from, from + size] inside the pixel [cell, cell + 1].
float overlap(float from, float size, int cell) {
    // A span that misses the cell gives a negative length, clamped to 0; span 10.25 to 10.75 gives
    // 0.5 in cell 10 and 0 in cell 11.
    return std::clamp(std::min(from + size, cell + 1.0f) - std::max(from, static_cast<float>(cell)), 0.0f,
                      1.0f);
}

// Builds one paint and hands it to the stroke or the fill; the tests here only fill.
class ThinRectangleTest : public VectorGLTest {
protected:
    void usePaint(PaintKind kind, bool stroke = false) {
        // Solid keeps this paint, the pattern adds its texture to it, and the gradient replaces
        // it; both gradient stops carry kColour so every kind is expected to draw alike.
        VectorPaint paint = VectorPaint::colour(kColour);
        if (kind == PaintKind::Gradient) {
            paint = renderer->linearGradient({{0, kColour}, {1, kColour}}, 0, 0, 50, 0);
        } else if (kind == PaintKind::Pattern) {
            const uint8_t texels[16] = {100, 50, 25, 255, 100, 50, 25, 255, 100, 50, 25, 255, 100, 50, 25, 255};
            paint.image = backend().createTexture(
                TextureRGBA, 2, 2, TextureNearest | TexturePremultiplied | TextureRepeatX | TextureRepeatY, texels);
            paint.extent[0] = paint.extent[1] = 2;
            // White at kColour's alpha over texels holding kColour's channels is expected to draw
            // as the solid paint does.
            paint.inner = paint.outer = {1, 1, 1, kColour.a};
        }
        if (stroke) {
            renderer->strokePaint(paint);
        } else {
            renderer->fillPaint(paint);
        }
    }
};

const char* const kPaintNames[] = {"solid", "gradient", "pattern"};

// The same 108 cases as the rectangle file: each clears to transparent, so over and copy expect
// the same coverage-scaled colour.
TEST_F(ThinRectangleTest, EachPixelTakesTheCoverageOfBothEdgesOnce) {
    const char* const* kinds = kPaintNames;
    const struct {
        const char* name;
        int index;
    } operations[] = {{"source-over", 0}, {"copy", 9}};
    const float sizes[] = {1, 0.5f, 1.5f};
    const float origins[] = {10, 10.5f};
    for (int kind = 0; kind < 3; ++kind) {
        for (const auto& operation : operations) {
            for (float w : sizes) {
                for (float h : sizes) {
                    for (float origin : origins) {
                        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                        GLState::clearColor(0, 0, 0, 0);
                        GLState::clear(GL_COLOR_BUFFER_BIT);
                        renderer->save();
                        renderer->globalCompositeOperation(operation.index);
                        usePaint(static_cast<PaintKind>(kind));
                        const float x = origin;
                        const float y = origin + 3;
                        renderer->fillRect(x, y, w, h);
                        renderer->restore();
                        draw();
                        for (int py = 11; py < 17; ++py) {
                            for (int px = 8; px < 14; ++px) {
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

// No framebuffer clear here: the opaque blue 30x30 fill already covers the whole checked window.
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

// Doubles for the reference geometry; points are narrowed to float only when drawn.
struct Point {
    double x, y;
};

// The area of the pixel (px, py) inside the convex polygon: the polygon cut by the pixel's four
// sides in turn, then its area.
double pixelArea(const std::vector<Point>& polygon, int px, int py) {
    // Sutherland-Hodgman clipping against each pixel side, then the shoelace formula; a polygon
    // that misses the pixel is cut down to no points and gives area 0.
    std::vector<Point> shape = polygon;
    // Left, top, right, bottom: even sides bound x and odd sides bound y, which is how inside and
    // crossing pick the coordinate.
    const double bounds[4] = {static_cast<double>(px), static_cast<double>(py), px + 1.0, py + 1.0};
    for (int side = 0; side < 4; ++side) {
        const auto inside = [&](const Point& p) {
            switch (side) {
                case 0:
                    return p.x >= bounds[0];
                case 1:
                    return p.y >= bounds[1];
                case 2:
                    return p.x <= bounds[2];
                default:
                    return p.y <= bounds[3];
            }
        };
        const auto crossing = [&](const Point& a, const Point& b) {
            // Only reached for an edge with one end on each side of the line, so the difference is
            // not zero; t is how far from a to b the line lies.
            const double t = side % 2 == 0 ? (bounds[side] - a.x) / (b.x - a.x) : (bounds[side] - a.y) / (b.y - a.y);
            return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        };
        std::vector<Point> cut;
        for (size_t i = 0; i < shape.size(); ++i) {
            const Point& a = shape[i];
            const Point& b = shape[(i + 1) % shape.size()];
            // Each edge keeps its start if inside and adds its crossing point, so the cut
            // polygon's vertices stay in order.
            if (inside(a)) {
                cut.push_back(a);
            }
            if (inside(a) != inside(b)) {
                cut.push_back(crossing(a, b));
            }
        }
        shape = std::move(cut);
    }
    double area = 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        const Point& a = shape[i];
        const Point& b = shape[(i + 1) % shape.size()];
        // Sums twice the signed area; the absolute value makes winding irrelevant, and a fully
        // covered pixel sums to 2 and returns 1.
        area += a.x * b.y - b.x * a.y;
    }
    return std::abs(area) * 0.5;
}

// Reuses usePaint and the paint order of the rectangle fixture.
class ThinShapeTest : public ThinRectangleTest {};

// Each shape is a path filled with fill() (canvas pixels, no transform unless it says so).
struct ThinShape {
    const char* name;
    // Corners in drawing order, used as the exact reference for pixelArea and, when draw is null,
    // as the path itself.
    std::vector<Point> points;
    // Draws it as a script would; null: moveTo/lineTo through the points.
    void (*draw)(VectorContext&);
};

// Each shape's points must trace exactly what it draws or the expected areas are wrong; the
// half-pixel rect covers 0.5 of each pixel from (10, 12) down to (10, 17).
const ThinShape kThinShapes[] = {
    {"rect() half a pixel wide",
     {{10.25, 12}, {10.75, 12}, {10.75, 18}, {10.25, 18}},
     [](VectorContext& c) { c.rect(10.25f, 12, 0.5f, 6); }},
    {"rect() 1.5 x 0.6",
     {{10.5, 12.2}, {12, 12.2}, {12, 12.8}, {10.5, 12.8}},
     [](VectorContext& c) { c.rect(10.5f, 12.2f, 1.5f, 0.6f); }},
    {"rect() turned",
     {{10, 12}, {10 + 8 * std::cos(0.5), 12 + 8 * std::sin(0.5)},
      {10 + 8 * std::cos(0.5) - 0.8 * std::sin(0.5), 12 + 8 * std::sin(0.5) + 0.8 * std::cos(0.5)},
      {10 - 0.8 * std::sin(0.5), 12 + 0.8 * std::cos(0.5)}},
     [](VectorContext& c) {
         // Drawn in a turned frame, so the reference corners are the 8 by 0.8 rectangle rotated
         // 0.5 radians about (10, 12), its far end near (17.0, 15.8).
         c.translate(10, 12);
         c.rotate(0.5f);
         c.rect(0, 0, 8, 0.8f);
     }},
    {"triangle", {{10, 12}, {19, 15.5}, {10.4, 13.1}}, nullptr},
    {"trapezoid", {{10, 12}, {18, 12.7}, {18, 13.5}, {10, 13.1}}, nullptr},
    {"hexagon", {{10, 14}, {12, 13.4}, {17, 13.4}, {19, 14}, {17, 14.6}, {12, 14.6}}, nullptr},
    // Three pixels across, but narrowing to a corner of 30 degrees.
    {"sharp corner", {{9.5, 13}, {20.7, 10}, {20.7, 16}}, nullptr},
};

// 7 shapes by 3 paints by 3 operations, each checked over a 15x15 window holding every shape's
// bounds, the widest reaching x 20.7.
TEST_F(ThinShapeTest, EachPixelTakesTheAreaTheShapeCoversOnce) {
    const struct {
        const char* name;
        int index;
    } operations[] = {{"source-over", 0}, {"copy", CompositeState::kCopy},
                      {"replace where drawn", CompositeState::kReplaceWhereDrawn}};
    // What replacing where drawn must leave wherever the shape covers nothing.
    constexpr std::array<int, 4> kBackground{0, 0, 255, 255};
    for (const ThinShape& shape : kThinShapes) {
        for (int kind = 0; kind < 3; ++kind) {
            for (const auto& operation : operations) {
                // Replacing where drawn keeps what is there around the shape: an opaque blue.
                const bool replace = operation.index == CompositeState::kReplaceWhereDrawn;
                GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                // Other operations start from transparent, where over and copy both leave only the
                // shape.
                GLState::clearColor(0, 0, replace ? 1 : 0, replace ? 1 : 0);
                GLState::clear(GL_COLOR_BUFFER_BIT);
                renderer->save();
                renderer->globalCompositeOperation(operation.index);
                usePaint(static_cast<PaintKind>(kind));
                renderer->beginPath();
                if (shape.draw) {
                    shape.draw(*renderer);
                } else {
                    // A shape without its own draw becomes a closed path through its points,
                    // narrowed to float.
                    renderer->moveTo(static_cast<float>(shape.points[0].x), static_cast<float>(shape.points[0].y));
                    for (size_t i = 1; i < shape.points.size(); ++i) {
                        renderer->lineTo(static_cast<float>(shape.points[i].x),
                                         static_cast<float>(shape.points[i].y));
                    }
                    renderer->closePath();
                }
                renderer->fill();
                renderer->restore();
                draw();
                for (int py = 9; py < 24; ++py) {
                    for (int px = 7; px < 22; ++px) {
                        // The exact part of this pixel inside the shape, from 0 to 1.
                        const double cover = pixelArea(shape.points, px, py);
                        // A pixel barely reached may go either way when replacing where drawn.
                        if (replace && cover > 0 && cover < 2 / 255.0) {
                            continue;
                        }
                        // When replacing, a partly covered pixel is still wanted as the shape's
                        // part alone, with none of the blue left.
                        std::array<int, 4> want{static_cast<int>(std::lround(100 * kColour.a * cover)),
                                                static_cast<int>(std::lround(50 * kColour.a * cover)),
                                                static_cast<int>(std::lround(25 * kColour.a * cover)),
                                                static_cast<int>(std::lround(255 * kColour.a * cover))};
                        // Only replacing where drawn keeps blue at an uncovered pixel; otherwise
                        // the wanted zero matches the transparent clear.
                        if (replace && cover == 0) {
                            want = kBackground;
                        }
                        // A tolerance of 3 per channel allows for rounding between the drawn
                        // coverage and the exact area.
                        EXPECT_TRUE(colorNear(pixel(px, py), want, 3))
                            << shape.name << ", " << kPaintNames[kind] << ' ' << operation.name << ", pixel "
                            << px << ',' << py << " covered " << cover;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavix
