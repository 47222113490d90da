#pragma once

#include <array>

namespace tavix {

// An affine transform (a, b, c, d, e, f): a point (x, y) maps to (a x + c y + e, b x + d y + f).
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Transform2D identity() { return {}; }
    static Transform2D translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform2D scaling(float x, float y) { return {x, 0, 0, y, 0, 0}; }
    static Transform2D rotation(float angle);

    // This transform followed by `next` (this acts first).
    Transform2D then(const Transform2D& next) const;
    // The inverse; a transform whose determinant is within 1e-6 of 0 inverts to the identity.
    Transform2D inverse() const;
    void apply(float x, float y, float& outX, float& outY) const {
        outX = x * a + y * c + e;
        outY = x * b + y * d + f;
    }
    // The mean of the two axis scales, what a stroke width is scaled by.
    float averageScale() const;

    bool operator==(const Transform2D&) const = default;
};

}  // namespace tavix
