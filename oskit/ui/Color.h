/*
 * An sRGB colour with straight alpha and factory helpers for common colours.
 */
#pragma once

#include <cstdint>

namespace oskit::ui {

// An sRGB colour with straight (not premultiplied) alpha, components 0..1 (UIColor).
struct Color {
    double r = 0, g = 0, b = 0, a = 0;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color gray(double white, double alpha = 1) { return {white, white, white, alpha}; }
    // 0xRRGGBB.
    static Color hex(std::uint32_t rgb, double alpha = 1) {
        // Takes one byte per channel: 0xFF8000 gives r 1, g 128/255 (about 0.502), b 0.
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
    }
    static Color systemBlue() { return hex(0x007AFF); }

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Any alpha of zero or below counts as clear.
    bool isClear() const { return a <= 0; }
    bool operator==(const Color&) const = default;
};

}  // namespace oskit::ui
