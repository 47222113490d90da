#include "runtime/render/vector/BlendModes.h"

namespace tavix {

// The mixes are the compositing rules browsers follow, on straight colours; the result keeps the
// source where only it is and the destination where only that is.
const char* const kBlendModeGlsl = R"(
float screenOf(float s, float d) {
    return s + d - s * d;
}
float hardLightOf(float s, float d) {
    return s <= 0.5 ? d * 2.0 * s : screenOf(2.0 * s - 1.0, d);
}
float dodgeOf(float s, float d) {
    return d <= 0.0 ? 0.0 : s >= 1.0 ? 1.0 : min(1.0, d / (1.0 - s));
}
float burnOf(float s, float d) {
    return d >= 1.0 ? 1.0 : s <= 0.0 ? 0.0 : 1.0 - min(1.0, (1.0 - d) / s);
}
float softLightOf(float s, float d) {
    if (s <= 0.5) {
        return d - (1.0 - 2.0 * s) * d * (1.0 - d);
    }
    float lifted = d <= 0.25 ? ((16.0 * d - 12.0) * d + 4.0) * d : sqrt(d);
    return d + (2.0 * s - 1.0) * (lifted - d);
}
float lumOf(vec3 c) {
    return dot(c, vec3(0.3, 0.59, 0.11));
}
vec3 clipColour(vec3 c) {
    float l = lumOf(c);
    float least = min(min(c.r, c.g), c.b);
    float most = max(max(c.r, c.g), c.b);
    if (least < 0.0 && l - least > 0.0) {
        c = l + (c - l) * l / (l - least);
    }
    if (most > 1.0 && most - l > 0.0) {
        c = l + (c - l) * (1.0 - l) / (most - l);
    }
    return c;
}
vec3 withLum(vec3 c, float l) {
    return clipColour(c + (l - lumOf(c)));
}
float satOf(vec3 c) {
    return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b);
}
vec3 withSat(vec3 c, float s) {
    float least = min(min(c.r, c.g), c.b);
    float range = max(max(c.r, c.g), c.b) - least;
    return range > 0.0 ? (c - least) * s / range : vec3(0.0);
}
vec3 mixOf(vec3 s, vec3 d) {
#if BLEND_MODE == 1
    return s * d;
#elif BLEND_MODE == 2
    return s + d - s * d;
#elif BLEND_MODE == 3
    return vec3(hardLightOf(d.r, s.r), hardLightOf(d.g, s.g), hardLightOf(d.b, s.b));
#elif BLEND_MODE == 4
    return min(s, d);
#elif BLEND_MODE == 5
    return max(s, d);
#elif BLEND_MODE == 6
    return vec3(dodgeOf(s.r, d.r), dodgeOf(s.g, d.g), dodgeOf(s.b, d.b));
#elif BLEND_MODE == 7
    return vec3(burnOf(s.r, d.r), burnOf(s.g, d.g), burnOf(s.b, d.b));
#elif BLEND_MODE == 8
    return vec3(hardLightOf(s.r, d.r), hardLightOf(s.g, d.g), hardLightOf(s.b, d.b));
#elif BLEND_MODE == 9
    return vec3(softLightOf(s.r, d.r), softLightOf(s.g, d.g), softLightOf(s.b, d.b));
#elif BLEND_MODE == 10
    return abs(s - d);
#elif BLEND_MODE == 11
    return s + d - 2.0 * s * d;
#elif BLEND_MODE == 12
    return withLum(withSat(s, satOf(d)), lumOf(d));
#elif BLEND_MODE == 13
    return withLum(withSat(d, satOf(s)), lumOf(d));
#elif BLEND_MODE == 14
    return withLum(s, lumOf(d));
#else
    return withLum(d, lumOf(s));
#endif
}
vec4 blendOver(vec4 source, vec4 destination) {
    float sa = source.a;
    float da = destination.a;
    vec3 s = sa > 0.0 ? clamp(source.rgb / sa, 0.0, 1.0) : vec3(0.0);
    vec3 d = da > 0.0 ? clamp(destination.rgb / da, 0.0, 1.0) : vec3(0.0);
    vec3 mixed = clamp(mixOf(s, d), 0.0, 1.0);
    return vec4(source.rgb * (1.0 - da) + destination.rgb * (1.0 - sa) + sa * da * mixed, sa + da - sa * da);
}
)";

}  // namespace tavix
