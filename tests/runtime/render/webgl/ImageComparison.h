#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "oskit/gl/Pixels.h"

namespace tavix::webgltest {

// How two pictures of the same scene differ. Only colour is compared: a browser's screenshot has
// no alpha channel, and what the page shows is its colour over an opaque page.
struct ImageDifference {
    bool sameSize = false;
    std::size_t total = 0;
    std::size_t differing = 0;  // pixels where some channel differs by more than the tolerance
    int largest = 0;            // the largest channel difference anywhere
    int firstX = -1, firstY = -1;
    std::array<std::uint8_t, 4> firstExpected{}, firstActual{};

    // Within `allowedFraction` of differing pixels.
    bool within(double allowedFraction) const {
        return sameSize && differing <= static_cast<std::size_t>(allowedFraction * total);
    }
    // "N of M pixels differ by more than T/255; first at (x, y): expected r,g,b, got r,g,b".
    std::string describe(int tolerance) const;
};

ImageDifference compareImages(const oskit::gl::Image& expected, const oskit::gl::Image& actual,
                              int tolerance);

// A picture for people: matching pixels as a dim grey copy of `expected`, differing ones in red
// scaled by how far they are off.
oskit::gl::Image differenceImage(const oskit::gl::Image& expected, const oskit::gl::Image& actual,
                                 int tolerance);

// The number of distinct colours, to tell a drawn scene from an empty screen.
std::size_t distinctColours(const oskit::gl::Image& image);

}  // namespace tavix::webgltest
