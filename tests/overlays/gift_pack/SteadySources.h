#pragma once

#include <cstdint>
#include <memory>

#include "oskit/dispatch/Clock.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/foundation/WallClock.h"

// The shop reads the wall clock (time left on a pack) and the random source (the sponsorship
// button's colour); the tests pin both so the same steps draw the same pictures in every run.
namespace giftsupport {

constexpr double kNow = 1800000000;

// From here on the wall clock reads kNow plus the virtual time gone by since, and the random source
// gives 97, 194, 291 ... from the start again.
inline void restartSources(const oskit::Clock& clock) {
    const double origin = clock.now();
    oskit::WallClock::setSource([&clock, origin] { return kNow + clock.now() - origin; });
    oskit::RandomSource::setSource([next = std::make_shared<std::uint32_t>(0)] { return *next += 97; });
}

inline void resetSources() {
    oskit::WallClock::reset();
    oskit::RandomSource::reset();
}

}  // namespace giftsupport
