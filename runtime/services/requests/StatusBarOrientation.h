#pragma once

#include <string>

namespace tavix {

// The interface orientation a launch package asks for. There is no status bar here, so the value
// is kept as a setting the host reads (and turns into its window's shape) when it wants to.
namespace StatusBarOrientation {

enum Value : int {
    Unknown = 0,
    Portrait = 1,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// Unknown until a package sets one; back to Unknown with reset.
Value current();
void reset();

}  // namespace StatusBarOrientation

// Looks up "portrait", "landscape", "landscapeLeft" or "landscapeRight" and records the
// orientation; any other name changes nothing. True when the name was known.
bool applyDeviceOrientation(const std::string& name);

}  // namespace tavix
