#pragma once

#include <vector>

#include "runtime/render/vector/PathCache.h"

namespace tavix {

// A directed piece of the outline of what a fill covers, the fill on its (dy, -dx) side.
struct OutlineEdge {
    float x0, y0, x1, y1;
};

// Where the prepared fill's edges cross, a pixel's area summed with each part's winding is not the
// part of it the fill covers (a pentagram's middle winds twice, a figure eight's lobes wind
// against each other). This gives the fill's outline instead: its edges split where they cross,
// those with the fill on both sides (or neither) left out, the others turned to wind one way, so
// that everything inside winds once. False when no edges cross, or the paths are too large to
// look at.
bool crossingFillOutline(const PathCache& cache, std::vector<OutlineEdge>& outline);

// A fill's anti-aliased fringe goes on the side of each edge the fill leaves empty. Where edges
// cross (a star, a figure eight, sub-paths over one another), that side changes part way along an
// edge, which no way round the sub-path gives. This prepares such a fill for its fringes, its
// crossings found once:
// - its paths are replaced by its outline, closed: each loop goes round a part of the fill (or a
//   hole in it) without crossing another, turning at a crossing into the corner of the part it
//   goes round, so that a fill's fringes and the inset of its fans follow the fill's edge there
//   as they do at a corner. Everything inside then winds once, under either rule. `crosses` tells
//   whether loops touch at crossings (there are several, or one comes back to a point).
// - where the outline's pieces do not join into loops, its edges are split where they cross and
//   each piece whose fill lies on its right is marked (PointFlipped, its direction reversed);
//   `crosses` is set, and the paths stay as they were when no piece is marked.
// Paths with no crossings, or too large to look at, stay as they are, `crosses` cleared.
void prepareCrossingFill(PathCache& cache);

}  // namespace tavix
