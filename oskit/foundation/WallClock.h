#pragma once

#include <functional>

namespace oskit {

// Calendar time in seconds since 1970 (with a fraction), as the app code reads "now" for time
// stamps and order numbers. Tests put a source of their own in its place.
class WallClock {
public:
    static double now();
    static void setSource(std::function<double()> source);
    // Back to the system's real time.
    static void reset();
};

}  // namespace oskit
