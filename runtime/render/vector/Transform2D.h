#pragma once

namespace tavix {

// An affine transform (a, b, c, d, e, f): a point (x, y) maps to (a x + c y + e, b x + d y + f).
// Drawing takes it in float; a 2D context keeps the one its script sees in double, as browsers do,
// so that long chains of calls do not drift and a quarter turn reads back as a quarter turn.
template <class T>
struct BasicTransform2D {
    T a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static BasicTransform2D identity() { return {}; }
    static BasicTransform2D translation(T x, T y) { return {1, 0, 0, 1, x, y}; }
    static BasicTransform2D scaling(T x, T y) { return {x, 0, 0, y, 0, 0}; }
    static BasicTransform2D rotation(T angle);

    // This transform followed by `next` (this acts first).
    BasicTransform2D then(const BasicTransform2D& next) const;
    // The inverse; a transform whose determinant is within 1e-6 of 0 inverts to the identity.
    BasicTransform2D inverse() const;
    void apply(T x, T y, T& outX, T& outY) const {
        outX = x * a + y * c + e;
        outY = x * b + y * d + f;
    }
    // The mean of the two axis scales, what a stroke width is scaled by.
    T averageScale() const;

    template <class U>
    BasicTransform2D<U> to() const {
        return {static_cast<U>(a), static_cast<U>(b), static_cast<U>(c),
                static_cast<U>(d), static_cast<U>(e), static_cast<U>(f)};
    }

    bool operator==(const BasicTransform2D&) const = default;
};

extern template struct BasicTransform2D<float>;
extern template struct BasicTransform2D<double>;

using Transform2D = BasicTransform2D<float>;
using PreciseTransform2D = BasicTransform2D<double>;

}  // namespace tavix
