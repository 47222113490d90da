#pragma once

#include "runtime/render/vector/PathCache.h"

namespace tavix {

// Turns the prepared paths of a cache into triangle geometry (fans for fills, strips for fringes
// and strokes), written to the cache's vertex array with each path's offsets and counts.

// The miter limit of a fill's fringe joins.
constexpr float kFillMiterLimit = 2.4f;

// Fill fans and, with `w` > 0, their anti-aliasing fringes of width `w`; fills use miter joins
// with limit 2.4. `fringeWidth` is the renderer's one-pixel width. With `centreFans` (a paint that
// hides overlaps), a lone concave path that goes round a centre point one way, as a star does,
// gets a fan from that centre (see FlatPath::centreFan). With `cornerPatches`, corners whose
// pixels one edge's fringe would cover wrongly get patches of their own (FillCorners.h).
void expandFill(PathCache& cache, float w, LineJoin join, float miterLimit, float fringeWidth,
                bool centreFans = false, bool cornerPatches = false);

// Strokes of half width `w` with caps and joins; `tessTol` sets how finely round parts divide.
void expandStroke(PathCache& cache, float w, LineCap cap, LineJoin join, float miterLimit, float fringeWidth,
                  float tessTol);

// The clip shape: every path's points as a fan without fringe.
void expandClip(PathCache& cache);

// True when every edge of the prepared paths runs along whole pixel lines (`pixel` units apart),
// so the shape covers each pixel wholly or not at all and needs no anti-aliasing.
bool onPixelLines(const PathCache& cache, float pixel);

}  // namespace tavix
