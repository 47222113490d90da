#pragma once

#include <vector>

#include "runtime/render/vector/PathCache.h"

namespace tavix {

// A fill's fringe gives each pixel near an edge the part of it on the fill's side of that edge's
// line. At a corner both lines cross the pixels by the point, and taking one of them covers the
// pixel by a third too much at a sharp or square tip and too little inside a reflex corner. Such
// corners get a patch of their own: the pixels whose centres lie within half a fringe width of
// both lines, each taking the exact area of it inside the corner (the GLSL below). The two edges'
// fringes end where the patch begins, so every pixel is drawn once.

// Which points of the closed path `pts` get a patch: corners that turn enough to need one, whose
// join lies on the fill's side of both edges (`usable`: not where the fill changes sides or an
// edge runs back along another), and whose patch and fringe ends fit on their edges beside the
// neighbours' joins. `lw` and `rw` are how far the fringe reaches inside and outside each edge,
// `half` half the fringe width.
std::vector<bool> patchedCorners(const PathPoint* pts, int count, const std::vector<bool>& usable, float lw, float rw,
                                 float half);

// The fan's point at `p`: half a fringe inside along the miter vector. Fan and patch take it from
// here, so they share it to the last bit.
Vertex insetPoint(const PathPoint& p, float half);

// The fringe at patched point `p1` (coming from `p0`): the pair ending the edge into it on the
// patch's side, a degenerate pair past the patch, and the pair starting the edge out of it.
void putPatchedJoin(std::vector<Vertex>& out, const PathPoint& p0, const PathPoint& p1, float lw, float rw, float lu,
                    float ru, float half);

// The patch at `p1`: four corners, each followed by a vertex holding the directions of the edge
// into the point and of the edge out of it (x, y, u, v: in x, in y, out x, out y). A corner's u
// and v are its offset from the point in fringe widths (pixels).
void putCornerPatch(std::vector<Vertex>& out, const PathPoint& p0, const PathPoint& p1, float half, float fringeWidth);

// GLSL (ES 1.00) of `float cornerCoverage(vec2 at, vec4 sides)`: the part of the pixel whose
// centre lies `at` from a corner's point inside the fill there, `sides` the directions of the
// edges into and out of the point, the fill on their left (x right, y down). Needs the side area
// function of kSideAreaGlsl.
extern const char* const kCornerCoverageGlsl;

}  // namespace tavix
