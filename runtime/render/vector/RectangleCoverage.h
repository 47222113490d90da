#pragma once

namespace tavix {

// GLSL (ES 1.00) of `float rectangleCoverage(vec2 across, vec2 halfSize)`: the part of a pixel a
// rectangle covers, from the pixel centre's distances to the rectangle's centre lines and its half
// sizes, both in pixels across its sides. Canvas rectangles and the display list's clip rectangles
// give their edges the same coverage with it.
extern const char* const kRectangleCoverageGlsl;

}  // namespace tavix
