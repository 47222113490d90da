/*
 * Computes animation values over time. TimingFunction maps an elapsed fraction to progress by a
 * cubic Bézier or a damped spring. Animation::valueAt turns elapsed seconds into a fraction of the
 * current pass, handling delay, repeats and autoreverse, and interpolate blends the two end values
 * of a property. Transforms are blended through a scale, shear, rotation and translation
 * decomposition, so their angle turns rather than their matrix entries moving in straight lines.
 */
#include "oskit/ui/Animation.h"

#include <algorithm>
#include <cmath>

namespace oskit::ui {

TimingFunction::TimingFunction(double x1, double y1, double x2, double y2)
    : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity) {
    TimingFunction f;
    f.m_spring = true;
    // Damping is clamped to 0.05..1, so even an undamped or overdamped request settles.
    f.m_damping = std::clamp(dampingRatio, 0.05, 1.0);
    f.m_velocity = initialVelocity;
    return f;
}

namespace {

double bezier(double t, double p1, double p2) {
    const double u = 1 - t;
    // A Bézier coordinate with its end points fixed at 0 and 1, so only the two control points
    // vary.
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

}  // namespace

double TimingFunction::progress(double t, double duration) const {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    if (m_spring) {
        // Stiffness chosen so that the envelope has fallen to 1/1000 by the end of the duration.
        const double seconds = t * duration;
        // This gives e^(−ζωT) = 1/1000 at T = duration, with the duration floored at 1 ms so zero
        // never divides; ζ = 1 over 0.5 s gives ω ≈ 13.8.
        const double omega = std::log(1000.0) / (m_damping * std::max(duration, 1e-3));
        const double decay = std::exp(-m_damping * omega * seconds);
        // Near-critical damping takes the critically damped form, which avoids a zero ω_d in the
        // division below.
        if (m_damping >= 0.999) {
            return 1 - decay * (1 + (omega - m_velocity) * seconds);
        }
        const double omegaD = omega * std::sqrt(1 - m_damping * m_damping);
        return 1 - decay * (std::cos(omegaD * seconds) +
                            (m_damping * omega - m_velocity) / omegaD * std::sin(omegaD * seconds));
    }
    // Control points on the diagonal make the curve the identity, so the solve is skipped.
    if (m_x1 == m_y1 && m_x2 == m_y2) {
        return t;  // a straight line: linear
    }
    // Solve x(s) = t for the curve parameter s (Newton, then bisection when the slope is flat).
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, m_x1, m_x2) - t;
        const double slope = bezierSlope(s, m_x1, m_x2);
        if (std::abs(error) < 1e-7) {
            return bezier(s, m_y1, m_y2);
        }
        // A flat slope would make the Newton step overshoot wildly.
        if (std::abs(slope) < 1e-6) {
            break;
        }
        s -= error / slope;
    }
    // Bisection on 0..1 relies on x(s) rising with s, which holds while x1 and x2 lie in 0..1.
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 40; ++i) {
        const double x = bezier(s, m_x1, m_x2);
        if (std::abs(x - t) < 1e-7) {
            break;
        }
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, m_y1, m_y2);
}

double Animation::activeDuration() const {
    // Endless repeats give infinity whatever the duration.
    if (std::isinf(repeatCount)) {
        return kForever;
    }
    // Example: 0.25 s repeated 2.5 times with autoreverse lasts 0.25·2.5·2 = 1.25 s.
    return std::max(0.0, duration) * std::max(0.0, repeatCount) * (autoreverses ? 2 : 1);
}

AnimationValue Animation::valueAt(double elapsed) const {
    const double local = elapsed - delay;
    // A zero or negative duration jumps from `from` to `to` at the end of the delay.
    if (duration <= 0) {
        return local < 0 ? from : to;
    }
    if (local <= 0) {
        return from;
    }
    const double active = activeDuration();
    const double t = std::min(local, active);
    const double pass = duration * (autoreverses ? 2 : 1);
    // Position within the current pass; when autoreversing, a pass covers there and back.
    double within = std::fmod(t, pass);
    // fmod gives 0 at the exact end of the last pass, which would show the start value; this
    // restores the end value.
    if (t >= active && within < 1e-9 && t > 0) {
        within = pass;  // exactly at the end of the last pass
    }
    double fraction = within / duration;
    // The second half of an autoreversing pass runs backwards: fraction 1.4 becomes 0.6.
    if (autoreverses && fraction > 1) {
        fraction = 2 - fraction;
    }
    return interpolate(property, from, to, timing.progress(std::clamp(fraction, 0.0, 1.0), duration));
}

namespace {

struct Decomposed {
    double sx, sy, angle, shear, tx, ty;
};

// t = scale · shear · rotation · translation, the usual decomposition of a 2D affine matrix.
Decomposed decompose(const AffineTransform& t) {
    // sx is the length of (a, b) and the angle is its direction; shear and sy follow from
    // projecting (c, d) onto it.
    double sx = std::hypot(t.a, t.b);
    double angle = std::atan2(t.b, t.a);
    const double shear = sx > 1e-12 ? (t.a * t.c + t.b * t.d) / (sx * sx) : 0;
    double sy = sx > 1e-12 ? (t.a * t.d - t.b * t.c) / sx : std::hypot(t.c, t.d);
    // When (a, b) is degenerate, the angle comes from (c, d) instead.
    if (sx < 1e-12) {
        angle = std::atan2(-t.c, t.d);
    }
    return {sx, sy, angle, shear, t.tx, t.ty};
}

AffineTransform compose(const Decomposed& d) {
    const double cs = std::cos(d.angle), sn = std::sin(d.angle);
    // rows: [sx·cos, sx·sin], [shear·sx·cos − sy·sin ... ] written out from scale·shear·rotation
    const double a = d.sx * cs, b = d.sx * sn;
    const double c = d.shear * d.sx * cs - d.sy * sn;
    const double dd = d.shear * d.sx * sn + d.sy * cs;
    return {a, b, c, dd, d.tx, d.ty};
}

double mix(double a, double b, double p) {
    return a + (b - a) * p;
}

}  // namespace

AnimationValue interpolate(AnimatedProperty property, const AnimationValue& from, const AnimationValue& to,
                           double progress) {
    if (property == AnimatedProperty::Transform) {
        const Decomposed a = decompose(from.transform());
        Decomposed b = decompose(to.transform());
        // The short way round.
        while (b.angle - a.angle > M_PI) {
            b.angle -= 2 * M_PI;
        }
        while (a.angle - b.angle > M_PI) {
            b.angle += 2 * M_PI;
        }
        const Decomposed m{mix(a.sx, b.sx, progress),       mix(a.sy, b.sy, progress),
                           mix(a.angle, b.angle, progress), mix(a.shear, b.shear, progress),
                           mix(a.tx, b.tx, progress),       mix(a.ty, b.ty, progress)};
        return AnimationValue::of(compose(m));
    }
    AnimationValue out;
    // Every other property blends all six numbers componentwise.
    for (std::size_t i = 0; i < out.v.size(); ++i) {
        out.v[i] = mix(from.v[i], to.v[i], progress);
    }
    if (property == AnimatedProperty::Alpha) {
        // Alpha is clamped to 0..1 because spring progress can pass 1.
        out.v[0] = std::clamp(out.v[0], 0.0, 1.0);
    }
    return out;
}

}  // namespace oskit::ui
