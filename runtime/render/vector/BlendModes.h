#pragma once

namespace tavix {

// GLSL (ES 1.00) of `vec4 blendOver(vec4 source, vec4 destination)` for the canvas blend mode
// BLEND_MODE (1 multiply, 2 screen, 3 overlay, 4 darken, 5 lighten, 6 color-dodge, 7 color-burn,
// 8 hard-light, 9 soft-light, 10 difference, 11 exclusion, 12 hue, 13 saturation, 14 color,
// 15 luminosity): both colours premultiplied, the result source-over with the mode's mix where
// both are.
extern const char* const kBlendModeGlsl;

}  // namespace tavix
