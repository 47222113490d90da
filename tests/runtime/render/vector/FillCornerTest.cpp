// The corners of fills drawn by GL (llvmpipe, pixels read back) against the exact area of each
// pixel inside the shape: sharp tips, square tips on a pixel's centre and reflex corners, of
// convex shapes and stars (drawn directly) and of other concave ones or in translucent paint
// (through the stencil), plain and gradient paint. A fringe takes one edge's line for a pixel; by a corner's point both cross it, and that
// was up to a third of a pixel off.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/runtime/render/vector/VectorGLFixture.h"

// Names of their own: the target's files share unity batches.
namespace tavix::fillcornertest {
namespace {

using vectortest::kHeight;
using vectortest::kWidth;
using vectortest::VectorGLTest;

struct Point {
    double x, y;
};

constexpr double kFillCornerPi = 3.14159265358979323846;

// Twice the signed area of a polygon.
double twiceArea(const std::vector<Point>& polygon) {
    double sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// The polygon's part on the side of x = `at` (or y = `at`) where `keep` holds, as the clipping
// of a polygon by a line gives it: its signed area is the area of the part, convex or not.
template <typename Keep>
std::vector<Point> clipped(const std::vector<Point>& polygon, bool alongX, double at, Keep keep) {
    std::vector<Point> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        const double va = alongX ? a.x : a.y, vb = alongX ? b.x : b.y;
        if (keep(va)) {
            out.push_back(a);
        }
        if (keep(va) != keep(vb)) {
            const double t = (at - va) / (vb - va);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

// The part of pixel (px, py) inside the simple polygon.
double pixelArea(const std::vector<Point>& polygon, int px, int py) {
    std::vector<Point> part = polygon;
    part = clipped(part, true, px, [px](double v) { return v >= px; });
    part = clipped(part, true, px + 1, [px](double v) { return v <= px + 1; });
    part = clipped(part, false, py, [py](double v) { return v >= py; });
    part = clipped(part, false, py + 1, [py](double v) { return v <= py + 1; });
    return part.size() < 3 ? 0 : std::abs(twiceArea(part)) / 2;
}

std::vector<Point> moved(std::vector<Point> polygon, double dx, double dy) {
    for (Point& p : polygon) {
        p.x += dx;
        p.y += dy;
    }
    return polygon;
}

// An isosceles triangle whose tip of `degrees` lies at `tip`, pointing up, 120 pixels tall (large
// enough to be filled, not drawn as a small sharp polygon).
std::vector<Point> tip(Point at, double degrees) {
    const double half = std::tan(degrees / 2 * kFillCornerPi / 180) * 120;
    return {at, {at.x + half, at.y + 120}, {at.x - half, at.y + 120}};
}

// A five-pointed star of ten points round (x, y): outer tips of 36 degrees, inner corners reflex.
std::vector<Point> star(double x, double y, double outer) {
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        const double a = -kFillCornerPi / 2 + i * kFillCornerPi / 5;
        const double r = i % 2 ? outer * 0.382 : outer;
        points.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    return points;
}

struct Figure {
    const char* name;
    std::vector<Point> points;
};

// Tips and corners on pixel centres (x.5); each is drawn at a few sub-pixel offsets as well.
const std::vector<Figure>& figures() {
    static const std::vector<Figure> kFigures = {
        {"tip of 30 degrees", tip({100.5, 20.5}, 30)},
        {"tip of 20 degrees", tip({100.5, 20.5}, 20)},
        {"tip of 60 degrees", tip({100.5, 20.5}, 60)},
        {"square tip (diamond)", {{100.5, 20.5}, {150.5, 70.5}, {100.5, 120.5}, {50.5, 70.5}}},
        {"square corners (L shape, one reflex)",
         {{40.5, 20.5}, {70.5, 20.5}, {70.5, 90.5}, {140.5, 90.5}, {140.5, 120.5}, {40.5, 120.5}}},
        {"reflex corners turned (chevron)", {{100.5, 20.5}, {160.5, 80.5}, {160.5, 120.5}, {100.5, 60.5}, {40.5, 120.5}, {40.5, 80.5}}},
        {"star", star(100.5, 75.5, 60)},
    };
    return kFigures;
}

// Opaque plain paint hides overlaps, so a star takes a fan from its centre and goes without the
// stencil; translucent paint goes through it.
enum class Paint { Opaque, Translucent, Gradient };
const char* const kPaintNames[] = {"opaque", "translucent", "gradient"};

class FillCornerTest : public VectorGLTest {
protected:
    // The largest difference between a pixel's coverage (its alpha) and the exact area inside
    // `polygon`, over the pixels round it; `where` names the worst pixel.
    // Flipped frames put canvas row 0 at the framebuffer's top.
    double worstPixel(const std::vector<Point>& polygon, Paint paint, bool flip, std::string& where) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        const double alpha = paint == Paint::Translucent ? 0.6 : 1;
        if (paint == Paint::Gradient) {
            const VectorColor red{1, 0, 0, 1};
            renderer->fillPaint(renderer->linearGradient({{0, red}, {1, red}}, 0, 0, 50, 0));
        } else {
            fillColour(1, 0, 0, static_cast<float>(alpha));
        }
        renderer->beginPath();
        for (size_t i = 0; i < polygon.size(); ++i) {
            const float x = static_cast<float>(polygon[i].x), y = static_cast<float>(polygon[i].y);
            i == 0 ? renderer->moveTo(x, y) : renderer->lineTo(x, y);
        }
        renderer->closePath();
        renderer->fill();
        renderer->endFrame(flip);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        renderer->beginFrame(kWidth, kHeight, 1);
        const std::vector<uint8_t> pixels = readAll();
        double worst = 0;
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const size_t row = static_cast<size_t>(flip ? kHeight - 1 - py : py);
                const double drawn = pixels[(row * kWidth + static_cast<size_t>(px)) * 4 + 3] / 255.0 / alpha;
                const double apart = std::abs(drawn - pixelArea(polygon, px, py));
                if (apart > worst) {
                    worst = apart;
                    where = std::to_string(px) + "," + std::to_string(py) + " drew " + std::to_string(drawn) +
                            " of " + std::to_string(pixelArea(polygon, px, py));
                }
            }
        }
        return worst;
    }
};

TEST_F(FillCornerTest, CornersCoverTheirExactArea) {
    for (const Figure& figure : figures()) {
        // A grid of sub-pixel places: where a fringe, the fan and a corner's patch met with a
        // gap from rounding, some of them put a pixel's centre in it, drawn not at all.
        for (int place = 0; place < 25; ++place) {
            // The first puts the tips on pixel centres.
            const double shift = place == 0 ? 0 : 1;
            const double dx = (place % 5) / 5.0 + 0.03 * shift, dy = (place / 5) / 5.0 + 0.07 * shift;
            for (Paint paint : {Paint::Opaque, Paint::Translucent, Paint::Gradient}) {
                // Some flipped frames are enough: the coverage is worked out in canvas pixels.
                const bool flip = place % 4 == 1;
                std::string where;
                const double worst = worstPixel(moved(figure.points, dx, dy), paint, flip, where);
                EXPECT_LE(worst, 0.1) << figure.name << " moved by " << dx << ", " << dy << ", "
                                      << kPaintNames[static_cast<int>(paint)] << (flip ? " flipped" : "")
                                      << ": at " << where;
            }
        }
    }
}

}  // namespace
}  // namespace tavix::fillcornertest
