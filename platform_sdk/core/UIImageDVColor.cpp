#include "platform_sdk/core/UIImageDVColor.h"

#include <sys/stat.h>

#include "oskit/foundation/Bundle.h"
#include "platform_sdk/core/URLEncode.h"

using namespace oskit::ui;

namespace {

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
    const std::string base = oskit::Bundle::main().bundlePath() + "/" + URLEncode::getImagePath(name);
    const bool hasExtension =
        name.find('.', name.rfind('/') == std::string::npos ? 0 : name.rfind('/')) != std::string::npos;
    const std::string candidates[] = {
        hasExtension ? base.substr(0, base.rfind('.')) + "@2x" + base.substr(base.rfind('.'))
                     : base + "@2x.png",
        hasExtension ? base : base + ".png"};
    for (const std::string& path : candidates) {
        if (exists(path)) {
            if (ImagePtr image = Image::fromFile(path)) {
                return image;
            }
        }
    }
    return nullptr;
}
