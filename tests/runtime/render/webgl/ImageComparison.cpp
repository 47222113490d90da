/*
 * Compares two images on their RGB channels only, ignoring alpha: a pixel differs when its largest
 * channel gap exceeds the tolerance. compareImages fills an ImageDifference with the count of such
 * pixels, the largest gap and the first differing pixel in top-to-bottom, left-to-right order.
 * describe turns that result into one line of text. differenceImage draws the same per-pixel test
 * as a picture over the overlap of the two images, and distinctColours counts the RGB colours of
 * one image.
 */
#include "tests/runtime/render/webgl/ImageComparison.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace tavix::webgltest {

namespace {

// Returns the largest of the three RGB gaps. For example, (10,200,30) against (15,190,30) gives
// 10.
int channelDifference(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b) {
    int largest = 0;
    for (int c = 0; c < 3; ++c) {
        largest = std::max(largest, std::abs(int(a[c]) - int(b[c])));
    }
    return largest;
}

std::string rgb(const std::array<std::uint8_t, 4>& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

}  // namespace

std::string ImageDifference::describe(int tolerance) const {
    std::ostringstream text;
    // A size mismatch gives only this sentence, since compareImages fills no counts in that case.
    if (!sameSize) {
        return "the images differ in size";
    }
    text << differing << " of " << total << " pixels differ by more than " << tolerance << "/255 (largest "
         << largest << ")";
    // compareImages sets firstX at the first pixel over tolerance.
    if (firstX >= 0) {
        text << "; first at (" << firstX << ", " << firstY << ") from the top left: expected "
             << rgb(firstExpected) << ", got " << rgb(firstActual);
    }
    return text.str();
}

ImageDifference compareImages(const oskit::gl::Image& expected, const oskit::gl::Image& actual,
                              int tolerance) {
    ImageDifference result;
    // An empty expected image is reported as a size mismatch, whatever actual is.
    result.sameSize = !expected.empty() && expected.width == actual.width && expected.height == actual.height;
    if (!result.sameSize) {
        return result;
    }
    // Width is widened to size_t before multiplying, so the product is not formed in int.
    result.total = static_cast<std::size_t>(expected.width) * expected.height;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const auto e = expected.pixel(x, y);
            const auto a = actual.pixel(x, y);
            const int difference = channelDifference(e, a);
            result.largest = std::max(result.largest, difference);
            if (difference > tolerance) {
                // The post-increment compares the old count, so only the first differing pixel is
                // recorded.
                if (result.differing++ == 0) {
                    result.firstX = x;
                    result.firstY = y;
                    result.firstExpected = e;
                    result.firstActual = a;
                }
            }
        }
    }
    return result;
}

oskit::gl::Image differenceImage(const oskit::gl::Image& expected, const oskit::gl::Image& actual,
                                 int tolerance) {
    // Only the overlap is drawn, and a negative size becomes an empty image.
    const int width = std::min(expected.width, actual.width);
    const int height = std::min(expected.height, actual.height);
    oskit::gl::Image diff(std::max(width, 0), std::max(height, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto e = expected.pixel(x, y);
            const int difference = channelDifference(e, actual.pixel(x, y));
            if (difference > tolerance) {
                // Differing pixels are drawn red, brighter with the gap: a gap of 40 gives 168,
                // and any gap from 127 up gives 255.
                diff.setPixel(x, y, {static_cast<std::uint8_t>(std::min(255, 128 + difference)), 0, 0, 255});
            } else {
                // Other pixels are a dark grey copy of expected, the channel sum over 12, so (120,
                // 60, 0) becomes 15.
                const auto grey = static_cast<std::uint8_t>((e[0] + e[1] + e[2]) / 12);
                diff.setPixel(x, y, {grey, grey, grey, 255});
            }
        }
    }
    return diff;
}

std::size_t distinctColours(const oskit::gl::Image& image) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.pixel(x, y);
            // RGB is packed into 24 bits, so colours differing only in alpha count once.
            colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return colours.size();
}

}  // namespace tavix::webgltest
