#pragma once

#include "oskit/ui/Button.h"

// Places a button's image and title by edge insets: 0 image above the title, 1 left of it, 2
// below it, 3 right of it, `space` points apart; any other style clears the insets.
class UIButtonDVImageTitleSpacing {
public:
    static void layoutButtonWithEdgeInsetsStyle(oskit::ui::Button& button, int style, double space);
};
