#include "runtime/render/vector/RectangleCoverage.h"

namespace tavix {

// Per axis, the part of the pixel inside: exactly 1 inside; a rectangle thinner than a pixel covers
// no more than its width.
const char* const kRectangleCoverageGlsl = R"(
float rectangleCoverage(vec2 across, vec2 halfSize) {
    vec2 inside = clamp(min(halfSize - abs(across) + 0.5, 2.0 * halfSize), 0.0, 1.0);
    return inside.x * inside.y;
}
)";

}  // namespace tavix
