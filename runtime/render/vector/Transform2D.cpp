/*
 * Rotation, composition, inversion and average scale of the affine transform, compiled once for
 * float and for double so the header's extern declarations find them. inverse works in double for
 * both precisions.
 */
#include "runtime/render/vector/Transform2D.h"

#include <cmath>

namespace tavix {

template <class T>
BasicTransform2D<T> BasicTransform2D<T>::rotation(T angle) {
    const T cs = std::cos(angle);
    const T sn = std::sin(angle);
    return {cs, sn, -sn, cs, 0, 0};
}

template <class T>
BasicTransform2D<T> BasicTransform2D<T>::then(const BasicTransform2D& s) const {
    // Composition of this transform then s: this transform's translation (e, f) goes through s's
    // linear part before s's own translation is added.
    BasicTransform2D t;
    t.a = a * s.a + b * s.c;
    t.c = c * s.a + d * s.c;
    t.e = e * s.a + f * s.c + s.e;
    t.b = a * s.b + b * s.d;
    t.d = c * s.b + d * s.d;
    t.f = e * s.b + f * s.d + s.f;
    return t;
}

template <class T>
BasicTransform2D<T> BasicTransform2D<T>::inverse() const {
    // A determinant within 1e-6 of zero means the transform flattens the plane, so the identity is
    // returned instead of dividing by it.
    const double det = static_cast<double>(a) * d - static_cast<double>(c) * b;
    if (det > -1e-6 && det < 1e-6) {
        return identity();
    }
    const double invdet = 1.0 / det;
    BasicTransform2D t;
    t.a = static_cast<T>(d * invdet);
    t.c = static_cast<T>(-c * invdet);
    // The inverse translation is the inverse linear part applied to (e, f), negated; a pure
    // translation by (5, 3) gives e = -5 and f = -3.
    t.e = static_cast<T>((static_cast<double>(c) * f - static_cast<double>(d) * e) * invdet);
    t.b = static_cast<T>(-b * invdet);
    t.d = static_cast<T>(a * invdet);
    t.f = static_cast<T>((static_cast<double>(b) * e - static_cast<double>(a) * f) * invdet);
    return t;
}

template <class T>
T BasicTransform2D<T>::averageScale() const {
    // The lengths of (a, c) and (b, d); scaling(2, 4) gives 3.
    const T sx = std::sqrt(a * a + c * c);
    const T sy = std::sqrt(b * b + d * d);
    return (sx + sy) / 2;
}

template struct BasicTransform2D<float>;
template struct BasicTransform2D<double>;

}  // namespace tavix
