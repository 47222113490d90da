#pragma once

#include <string>

#include "oskit/ui/Color.h"
#include "oskit/ui/Image.h"

// Images of the SDK: one-point colour images and pictures from the SDK's resource bundle.
class UIImageDVColor {
public:
    // A 1 x 1 point image at scale 1 filled with the colour.
    static oskit::ui::ImagePtr imageWithColor(const oskit::ui::Color& color);
    // The picture at URLEncode::getImagePath(name) in the main bundle ("DVSDK.bundle/" + name when
    // the bundle is there); the variant for the main screen's scale ("@2x", "@3x") comes first, then
    // the sharper ones, then the others; ".png" is added to a bare name.
    static oskit::ui::ImagePtr sdkImageNamed(const std::string& name);
};
