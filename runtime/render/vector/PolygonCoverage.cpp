/*
 * Gives shaders an exact per-pixel coverage for small convex polygons, and gives the CPU side the
 * tests and geometry around it. kSideAreaGlsl integrates each side over the unit pixel by Green's
 * theorem, and kPolygonCoverageGlsl sums those sides around the pixel at `centre`. convexPolygon
 * decides whether a shape qualifies, and convexWidth and sharpCorner measure it, convexWidth
 * assuming a convex input. grownHull builds the fan that reaches every pixel the polygon touches
 * in part, so the shader runs over those pixels.
 */
#include "runtime/render/vector/PolygonCoverage.h"

#include <algorithm>
#include <cmath>

namespace tavix {

// Green's theorem over the pixel [0, 1] x [0, 1]: the area inside is the sum over the sides of the
// integral of clamp(y, 0, 1) along each side's part within 0 <= x <= 1, signed by its direction.
const char* const kSideAreaGlsl = R"(
// The integral of clamp(t, 0, 1) from 0.
float rampIntegral(float t) {
    return t <= 0.0 ? 0.0 : t < 1.0 ? 0.5 * t * t : t - 0.5;
}

float sideArea(vec2 a, vec2 b) {
    float x0 = clamp(min(a.x, b.x), 0.0, 1.0);
    float x1 = clamp(max(a.x, b.x), 0.0, 1.0);
    if (x1 <= x0) {
        return 0.0;
    }
    float slope = (b.y - a.y) / (b.x - a.x);
    float y0 = a.y + slope * (x0 - a.x);
    float y1 = a.y + slope * (x1 - a.x);
    float area = abs(y1 - y0) < 1e-4 ? clamp(0.5 * (y0 + y1), 0.0, 1.0) * (x1 - x0)
                                      : (rampIntegral(y1) - rampIntegral(y0)) / slope;
    return b.x > a.x ? area : -area;
}
)";

// The loop runs to a constant 8 and tests polygonSides inside, as GLSL ES 1.00 loops need constant
// bounds; side i reads polygon[i + 1], hence nine entries.
const char* const kPolygonCoverageGlsl = R"(
uniform vec2 polygon[9];
uniform int polygonSides;

float polygonCoverage(vec2 centre) {
    vec2 corner = centre - vec2(0.5, 0.5);
    float sum = 0.0;
    for (int i = 0; i < 8; ++i) {
        if (i < polygonSides) {
            sum += sideArea(polygon[i] - corner, polygon[i + 1] - corner);
        }
    }
    return min(abs(sum), 1.0);
}
)";

bool convexPolygon(const PolygonPoint* points, int count) {
    constexpr double kPi = 3.14159265358979323846;
    int left = 0;
    int right = 0;
    double turning = 0;
    // The signed exterior angles are summed via atan2(cross, dot): a square gives 4 × π/2 = 2π, a
    // one-line pentagram about 4π. A repeated point gives cross 0 and a NaN fails both
    // comparisons, so neither counts toward left or right.
    for (int i = 0; i < count; ++i) {
        const PolygonPoint& a = points[(i + count - 1) % count];
        const PolygonPoint& b = points[i];
        const PolygonPoint& c = points[(i + 1) % count];
        const double inX = b.x - a.x, inY = b.y - a.y;
        const double outX = c.x - b.x, outY = c.y - b.y;
        const double cross = inX * outY - inY * outX;
        left += cross > 0;
        right += cross < 0;
        turning += std::atan2(cross, inX * outX + inY * outY);
    }
    // The 0.01 allows for rounding in the summed angles.
    return (left == count || right == count) && std::abs(turning) < 2 * kPi + 0.01;
}

float convexWidth(const PolygonPoint* points, int count) {
    float narrowest = INFINITY;
    // For a 4 × 1 rectangle the long sides give 1 and the short sides 4, so the result is 1.
    // Zero-length sides are skipped, and if every side is skipped the result stays INFINITY.
    for (int i = 0; i < count; ++i) {
        const PolygonPoint& a = points[i];
        const PolygonPoint& b = points[(i + 1) % count];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0)) {
            continue;
        }
        float farthest = 0;
        for (int j = 0; j < count; ++j) {
            const float cross = (b.x - a.x) * (points[j].y - a.y) - (b.y - a.y) * (points[j].x - a.x);
            farthest = std::max(farthest, std::abs(cross) / length);
        }
        narrowest = std::min(narrowest, farthest);
    }
    return narrowest;
}

bool sharpCorner(const PolygonPoint* points, int count, float miterLimit) {
    // A miter reaches 1 / sin(angle / 2) out: past the limit where cos(angle) > 1 - 2 / limit^2.
    const float leastCosine = 1 - 2 / (miterLimit * miterLimit);
    for (int i = 0; i < count; ++i) {
        const PolygonPoint& a = points[(i + count - 1) % count];
        const PolygonPoint& b = points[i];
        const PolygonPoint& c = points[(i + 1) % count];
        const float back = std::hypot(a.x - b.x, a.y - b.y);
        const float on = std::hypot(c.x - b.x, c.y - b.y);
        // This is the cosine of the angle between the two edges at b. With limit 2.4, leastCosine
        // ≈ 0.653, so corners sharper than about 49° count.
        if (back > 0 && on > 0 && ((a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y)) / (back * on) > leastCosine) {
            return true;
        }
    }
    return false;
}

int grownHull(const PolygonPoint* points, int count, float half, PolygonHull& hull) {
    // Each point adds four corners, so this clamp keeps `grown` and `hull` within 4 ×
    // kMostPolygonSides.
    count = std::min(count, kMostPolygonSides);
    PolygonHull grown;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        for (const float dx : {-half, half}) {
            for (const float dy : {-half, half}) {
                grown[static_cast<size_t>(n++)] = {points[i].x + dx, points[i].y + dy};
            }
        }
    }
    std::sort(grown.begin(), grown.begin() + n,
              [](const PolygonPoint& p, const PolygonPoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    const auto turn = [](const PolygonPoint& o, const PolygonPoint& a, const PolygonPoint& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Monotone chain: the lower then the upper chain, each point turning one way from the last two.
    std::array<PolygonPoint, 2 * 4 * kMostPolygonSides> chain;  // a chain and the next at most
    int size = 0;
    // Pass 0 walks the sorted points up for the lower chain and pass 1 walks down for the upper.
    // `floor` stops the second pass from popping the first chain, and popping on turn <= 0 drops
    // collinear points too.
    for (int pass = 0; pass < 2; ++pass) {
        const int floor = size;
        for (int k = 0; k < n; ++k) {
            const PolygonPoint& p = grown[static_cast<size_t>(pass == 0 ? k : n - 1 - k)];
            while (size >= floor + 2 &&
                   turn(chain[static_cast<size_t>(size - 2)], chain[static_cast<size_t>(size - 1)], p) <= 0) {
                --size;
            }
            chain[static_cast<size_t>(size++)] = p;
        }
        --size;  // the last point of a chain starts the other
    }
    // The chains go counter-clockwise in x-right, y-up terms; a fill's fan turns the other way.
    for (int k = 0; k < size; ++k) {
        hull[static_cast<size_t>(k)] = chain[static_cast<size_t>(size - 1 - k)];
    }
    return size;
}

}  // namespace tavix
