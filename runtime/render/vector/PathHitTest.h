#pragma once

#include <vector>

#include "runtime/render/vector/Transform2D.h"
#include "runtime/render/vector/VectorPaint.h"

namespace tavix {

// What isPointInPath and isPointInStroke answer, from a path's command list as VectorContext keeps
// it (points in canvas pixels). The path and the point are taken into the space of `transform`
// (the current one), where the stroke has its width, as browsers test them. Curves are flattened
// finely; points on an edge count as inside.
struct HitStroke {
    float width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    float miterLimit = 10;
};

bool pathContainsPoint(const std::vector<float>& commands, const PreciseTransform2D& transform, double x,
                       double y, bool evenOdd);
bool strokeContainsPoint(const std::vector<float>& commands, const PreciseTransform2D& transform, double x,
                         double y, const HitStroke& stroke);

}  // namespace tavix
