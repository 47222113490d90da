/*
 * Makes images for the SDK: a one-pixel image filled with a colour, and pictures looked up in the
 * app's resources by trying scale variants of a name in a fixed order until one file both exists
 * and loads.
 */
#include "platform_sdk/core/UIImageDVColor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "oskit/foundation/Bundle.h"
#include "oskit/ui/Screen.h"
#include "platform_sdk/core/URLEncode.h"

using namespace oskit::ui;

namespace {

// Only checks that the path can be stat-ed; loading can still fail, and the caller then treats
// that path as a miss and tries the next one.
bool exists(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

}  // namespace

ImagePtr UIImageDVColor::imageWithColor(const Color& color) {
    return Image::filled({1, 1}, color.r, color.g, color.b, color.a);
}

ImagePtr UIImageDVColor::sdkImageNamed(const std::string& name) {
    // Names stay inside the resources.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
        return nullptr;
    }
    std::string stem = oskit::Bundle::main().bundlePath() + "/" + URLEncode::getImagePath(name);
    std::string extension = ".png";
    const size_t slash = stem.rfind('/');
    // The extension is split off only when its dot lies after the last slash: "icons.v2/back"
    // keeps the default ".png", while "back.jpg" becomes stem "back" and extension ".jpg".
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = stem.substr(dot);
        stem.resize(dot);
    }
    // A picture drawn for the screen's pixels, else a sharper one scaled down, else a blurrier one.
    const int wanted = std::clamp(static_cast<int>(std::ceil(Screen::main().scale())), 1, 3);
    const auto variant = [&](int scale) {
        return stem + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + extension;
    };
    std::vector<std::string> candidates;
    for (int scale = wanted; scale <= 3; ++scale) {
        candidates.push_back(variant(scale));
    }
    for (int scale = wanted - 1; scale >= 1; --scale) {
        candidates.push_back(variant(scale));
    }
    for (const std::string& path : candidates) {
        if (exists(path)) {
            if (ImagePtr image = Image::fromFile(path)) {
                return image;
            }
        }
    }
    return nullptr;
}
