#pragma once

#include "oskit/ui/View.h"

// The layer's border colour as a UIKit colour, so interface files can set it by key path.
class CALayerDVColor {
public:
    static oskit::ui::Color borderUIColor(const oskit::ui::View& v) { return v.borderColor(); }
    static void setBorderUIColor(oskit::ui::View& v, const oskit::ui::Color& color) {
        v.setBorder(v.borderWidth(), color);
    }
};
