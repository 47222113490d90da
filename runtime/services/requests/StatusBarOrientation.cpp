/*
 * Maps orientation names from a launch package to StatusBarOrientation values. The last one set is
 * kept in a file-local variable that current() reads and reset() clears.
 */
#include "runtime/services/requests/StatusBarOrientation.h"

namespace tavix {

namespace {

struct OrientationName {
    const char* name;
    StatusBarOrientation::Value value;
};

// Both "landscape" and "landscapeRight" give LandscapeRight. The match is exact and
// case-sensitive, so "Portrait" is not found and changes nothing.
constexpr OrientationName kOrientations[] = {
    {"portrait", StatusBarOrientation::Portrait},
    {"landscape", StatusBarOrientation::LandscapeRight},
    {"landscapeLeft", StatusBarOrientation::LandscapeLeft},
    {"landscapeRight", StatusBarOrientation::LandscapeRight},
};

// Set and read on the main thread only, during start.
StatusBarOrientation::Value g_orientation = StatusBarOrientation::Unknown;

}  // namespace

StatusBarOrientation::Value StatusBarOrientation::current() {
    return g_orientation;
}

void StatusBarOrientation::reset() {
    g_orientation = Unknown;
}

bool applyDeviceOrientation(const std::string& name) {
    for (const OrientationName& entry : kOrientations) {
        if (name == entry.name) {
            g_orientation = entry.value;
            return true;
        }
    }
    return false;
}

}  // namespace tavix
