#include "runtime/render/vector/Transform2D.h"

#include <cmath>

namespace tavix {

Transform2D Transform2D::rotation(float angle) {
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    return {cs, sn, -sn, cs, 0, 0};
}

Transform2D Transform2D::then(const Transform2D& s) const {
    Transform2D t;
    t.a = a * s.a + b * s.c;
    t.c = c * s.a + d * s.c;
    t.e = e * s.a + f * s.c + s.e;
    t.b = a * s.b + b * s.d;
    t.d = c * s.b + d * s.d;
    t.f = e * s.b + f * s.d + s.f;
    return t;
}

Transform2D Transform2D::inverse() const {
    const double det = static_cast<double>(a) * d - static_cast<double>(c) * b;
    if (det > -1e-6 && det < 1e-6) {
        return identity();
    }
    const double invdet = 1.0 / det;
    Transform2D t;
    t.a = static_cast<float>(d * invdet);
    t.c = static_cast<float>(-c * invdet);
    t.e = static_cast<float>((static_cast<double>(c) * f - static_cast<double>(d) * e) * invdet);
    t.b = static_cast<float>(-b * invdet);
    t.d = static_cast<float>(a * invdet);
    t.f = static_cast<float>((static_cast<double>(b) * e - static_cast<double>(a) * f) * invdet);
    return t;
}

float Transform2D::averageScale() const {
    const float sx = std::sqrt(a * a + c * c);
    const float sy = std::sqrt(b * b + d * d);
    return (sx + sy) * 0.5f;
}

}  // namespace tavix
