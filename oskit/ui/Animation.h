#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "oskit/ui/Color.h"
#include "oskit/ui/Geometry.h"

namespace oskit {
class Clock;
class RunLoop;
}  // namespace oskit

namespace oskit::ui {

// The properties of a view that animate (the layer key paths UIKit animates). Rotation is the
// "transform.rotation.z" of a layer: an angle in radians applied after the view's transform, shown
// only while an animation holds it.
enum class AnimatedProperty { Bounds, Center, Transform, Alpha, BackgroundColor, Rotation };

// One value of any animated property: up to six numbers (a rect, a point, a transform's a..ty,
// an alpha, a colour's r, g, b, a, an angle).
struct AnimationValue {
    std::array<double, 6> v{};

    static AnimationValue of(const Rect& r) {
        return {{r.origin.x, r.origin.y, r.size.width, r.size.height}};
    }
    static AnimationValue of(Point p) { return {{p.x, p.y}}; }
    static AnimationValue of(const AffineTransform& t) { return {{t.a, t.b, t.c, t.d, t.tx, t.ty}}; }
    static AnimationValue of(double x) { return {{x}}; }
    static AnimationValue of(const Color& c) { return {{c.r, c.g, c.b, c.a}}; }
    Rect rect() const { return Rect(v[0], v[1], v[2], v[3]); }
    Point point() const { return {v[0], v[1]}; }
    AffineTransform transform() const { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }
    double scalar() const { return v[0]; }
    Color color() const { return {v[0], v[1], v[2], v[3]}; }
    bool operator==(const AnimationValue&) const = default;
};

// Pacing of an animation over its duration (CAMediaTimingFunction): a cubic Bézier from (0,0) to
// (1,1) through two control points, or a damped spring.
class TimingFunction {
public:
    static TimingFunction linear() { return TimingFunction(0, 0, 1, 1); }
    static TimingFunction easeIn() { return TimingFunction(0.42, 0, 1, 1); }
    static TimingFunction easeOut() { return TimingFunction(0, 0, 0.58, 1); }
    static TimingFunction easeInOut() { return TimingFunction(0.42, 0, 0.58, 1); }
    // A spring that settles by the end of the animation: damping ratio 0 < d <= 1 (1: no overshoot),
    // initial velocity in units of the whole distance per second.
    static TimingFunction spring(double dampingRatio, double initialVelocity);
    TimingFunction(double x1, double y1, double x2, double y2);

    // Progress (0 at the start, 1 at the end, a spring may pass 1) for elapsed fraction t of the
    // duration (0..1) lasting `duration` seconds.
    double progress(double t, double duration) const;

private:
    TimingFunction() = default;
    double m_x1 = 0, m_y1 = 0, m_x2 = 1, m_y2 = 1;
    bool m_spring = false;
    double m_damping = 1, m_velocity = 0;
};

// One animation of one property (CABasicAnimation). Presentation only: the view's own value is not
// changed by it; while it runs, the screen shows the interpolated value.
struct Animation {
    AnimatedProperty property = AnimatedProperty::Alpha;
    AnimationValue from;
    AnimationValue to;
    double duration = 0.25;
    double delay = 0;  // seconds from the moment it is added to its start
    // Times the whole animation runs (infinity: until removed); fractions run part of the last pass.
    double repeatCount = 1;
    bool autoreverses = false;
    TimingFunction timing = TimingFunction::linear();
    // Shows `from` during the delay (fill mode backwards); the block animations use it.
    bool fillsBackwards = false;
    // When false the animation stays and keeps showing its end value (fill mode forwards).
    bool removedOnCompletion = true;
    // Called once: finished is false when the animation was removed or replaced before its end.
    std::function<void(bool finished)> completion;

    // Total active time (delay not included); infinity for endless repeats.
    double activeDuration() const;
    // The value at `elapsed` seconds after the animation was added.
    AnimationValue valueAt(double elapsed) const;
    bool isFinishedAt(double elapsed) const { return elapsed >= delay + activeDuration(); }

    static constexpr double kForever = std::numeric_limits<double>::infinity();
};

// Interpolates between two values of a property; transforms are decomposed into scale, rotation
// and translation so that a rotation turns instead of shrinking through zero.
AnimationValue interpolate(AnimatedProperty property, const AnimationValue& from, const AnimationValue& to,
                           double progress);

}  // namespace oskit::ui
