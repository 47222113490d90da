#pragma once

#include <string>

#include "oskit/ui/ImageView.h"

// Game icons from URLs.
class UIImageViewDVExtension {
public:
    // A URL loads through the image loader, with the SDK image `placeIcon` as placeholder when
    // that name is not empty; another text shows that SDK image when the name is not empty, and
    // otherwise leaves the view as it is.
    static void setGameIconWithUrlStr(oskit::ui::ImageView& view, const std::string& urlStr,
                                      const std::string& placeIcon);
};
