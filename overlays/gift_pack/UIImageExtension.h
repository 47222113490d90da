#pragma once

#include "oskit/ui/Image.h"

namespace oskit::ui {
class View;
}

// A view as a picture.
class UIImageExtension {
public:
    // The view's tree at one pixel per point, the size of its bounds, transparent where it draws
    // nothing.
    static oskit::ui::ImagePtr rendImageWithView(oskit::ui::View& view);
};
