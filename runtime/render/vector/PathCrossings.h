#pragma once

#include "runtime/render/vector/PathCache.h"

namespace tavix {

// A fill's anti-aliased fringe goes on the side of each edge the fill leaves empty. Where edges
// cross (a star, a figure eight, sub-paths over one another), that side changes part way along an
// edge, which no way round the sub-path gives. This splits the prepared fill's edges where they
// cross and marks each piece whose fill lies on its right (PointFlipped, its direction reversed).
// True when some piece was marked; otherwise the paths are left as they were. Paths too large to
// look at keep the sides their way round gives.
bool orientCrossingEdges(PathCache& cache);

}  // namespace tavix
