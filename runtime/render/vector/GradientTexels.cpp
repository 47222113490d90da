/*
 * Bakes a gradient's colour stops into one row of RGBA bytes, each texel linearly interpolated
 * between the two stops whose span holds its position.
 */
#include "runtime/render/vector/GradientTexels.h"

#include <algorithm>

namespace tavix {

std::vector<uint8_t> gradientTexels(std::vector<GradientStop> stops) {
    std::vector<uint8_t> texels(static_cast<size_t>(kGradientTexels) * 4, 0);
    if (stops.empty()) {
        return texels;
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    // Copies of the first and last colours at 0 and 1 pad the ends, so the texels before the first
    // stop and after the last take those colours.
    stops.insert(stops.begin(), GradientStop{0, stops.front().colour});
    stops.push_back(GradientStop{1, stops.back().colour});
    const auto index = [](float offset) {
        return static_cast<int>(std::clamp(offset, 0.0f, 1.0f) * static_cast<float>(kGradientTexels));
    };
    const auto channel = [](float value) {
        return static_cast<uint8_t>(static_cast<int>(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    for (size_t s = 0; s + 1 < stops.size(); ++s) {
        const GradientStop& a = stops[s];
        const GradientStop& b = stops[s + 1];
        const int begin = index(a.offset);
        // Equal offsets give begin == end, so the division below never runs for them. Example:
        // stops at 0.25 and 0.75 fill texels 256 to 767, and texel 512 gets t = (0.5 − 0.25) / 0.5
        // = 0.5.
        const int end = std::min(index(b.offset), kGradientTexels);
        for (int i = begin; i < end; ++i) {
            const float position = static_cast<float>(i) / static_cast<float>(kGradientTexels);
            const float t = std::clamp((position - a.offset) / (b.offset - a.offset), 0.0f, 1.0f);
            uint8_t* texel = &texels[static_cast<size_t>(i) * 4];
            texel[0] = channel(a.colour.r + (b.colour.r - a.colour.r) * t);
            texel[1] = channel(a.colour.g + (b.colour.g - a.colour.g) * t);
            texel[2] = channel(a.colour.b + (b.colour.b - a.colour.b) * t);
            texel[3] = channel(a.colour.a + (b.colour.a - a.colour.a) * t);
        }
    }
    return texels;
}

}  // namespace tavix
