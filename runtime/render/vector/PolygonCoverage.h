#pragma once

#include <array>


namespace tavix {

// Convex polygons of at most this many sides take their coverage from the polygon itself.
constexpr int kMostPolygonSides = 8;

// GLSL (ES 1.00) of `float sideArea(vec2 a, vec2 b)`: the signed part of the pixel [0, 1] x [0, 1]
// one side of a polygon adds (its points in pixels from the pixel's corner); summed over a closed
// polygon, the area of the pixel inside it, signed by the way it goes round.
extern const char* const kSideAreaGlsl;

// GLSL (ES 1.00) of `float polygonCoverage(vec2 centre)`: the area of the pixel around `centre`
// inside the polygon of the uniforms `polygon` (its points, the first again after the last, in
// pixels) and `polygonSides`. Exact, however thin the polygon: a shape under two pixels across has
// both sides in one pixel, which one coverage per side cannot give. Needs kSideAreaGlsl.
extern const char* const kPolygonCoverageGlsl;

struct PolygonPoint {
    float x, y;
};

// Whether the polygon turns one way at every point and goes round once (a star drawn in one line
// turns one way too, but twice round). Points that repeat or NaN make it not convex.
bool convexPolygon(const PolygonPoint* points, int count);

// The narrowest width of a convex polygon: over its sides, the farthest a point lies from the side's
// line (the least of these).
float convexWidth(const PolygonPoint* points, int count);

// Whether a corner of the polygon is so sharp that a fill's fringes, joined with `miterLimit`,
// are bevelled there (and overlap near its point).
bool sharpCorner(const PolygonPoint* points, int count, float miterLimit);

// The convex hull of the polygon (at most kMostPolygonSides points) grown by `half` each way (every
// point of it with a square of half size `half` round it), wound as a filled path's fan: what a
// pixel it reaches in part lies in. Returns the number of hull points written to `hull`.
using PolygonHull = std::array<PolygonPoint, 4 * kMostPolygonSides>;
int grownHull(const PolygonPoint* points, int count, float half, PolygonHull& hull);

}  // namespace tavix
