#pragma once

#include <cmath>

namespace oskit::ui {

// The glide after a flick: the velocity keeps `kRate` of itself each millisecond (the normal rate
// of a phone's scroll views), so a flick of v points per second travels about v / 2 points.
struct Deceleration {
    static constexpr double kRate = 0.998;
    // Below this speed (points per second) the glide stops.
    static constexpr double kStopVelocity = 5;

    // Advances `velocity` by `dt` seconds and returns the distance travelled meanwhile.
    static double step(double& velocity, double dt) {
        const double k = 1000 * std::log(kRate);
        const double decay = std::exp(k * dt);
        const double distance = velocity * (decay - 1) / k;
        velocity *= decay;
        return distance;
    }
};

}  // namespace oskit::ui
