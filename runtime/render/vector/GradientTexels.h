#pragma once

#include <cstdint>
#include <vector>

#include "runtime/render/vector/VectorPaint.h"

namespace tavix {

constexpr int kGradientTexels = 1024;

// One row of kGradientTexels straight-alpha RGBA texels for the stops: sorted by offset (stable,
// as a browser keeps equal offsets in the order they were added), extended with the first colour
// at 0 and the last at 1, each span between two stops interpolated. No stops: transparent black.
std::vector<uint8_t> gradientTexels(std::vector<GradientStop> stops);

}  // namespace tavix
