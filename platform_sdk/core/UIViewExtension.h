#pragma once

#include <string>

#include "oskit/ui/View.h"

// Frame accessors, shadows, rounded corners and interface files for views.
class UIViewExtension {
public:
    static void setX(oskit::ui::View& v, double x);
    static void setY(oskit::ui::View& v, double y);
    static double y(const oskit::ui::View& v) { return v.frame().origin.y; }
    static double centerX(const oskit::ui::View& v) { return v.center().x; }
    static void setCenterX(oskit::ui::View& v, double x) { v.setCenter({x, v.center().y}); }
    static void setCenterY(oskit::ui::View& v, double y) { v.setCenter({v.center().x, y}); }
    static double width(const oskit::ui::View& v) { return v.frame().size.width; }
    static void setWidth(oskit::ui::View& v, double width);
    static double height(const oskit::ui::View& v) { return v.frame().size.height; }
    static void setHeight(oskit::ui::View& v, double height);
    static oskit::ui::Size size(const oskit::ui::View& v) { return v.frame().size; }
    static void setSize(oskit::ui::View& v, oskit::ui::Size size);
    static double left(const oskit::ui::View& v) { return v.frame().origin.x; }
    static double top(const oskit::ui::View& v) { return v.frame().origin.y; }
    static double right(const oskit::ui::View& v) { return v.frame().maxX(); }
    static double bottom(const oskit::ui::View& v) { return v.frame().maxY(); }

    // The view made for the interface file named `className` (the registry's nib of that name).
    static oskit::ui::ViewPtr ViewFromXib(const std::string& className);

    // A grey 0.9 shadow at opacity 0.9 of the given radius and offset, with the corner radius; the
    // layer stops clipping.
    static void setShadowWithCornerRadius(oskit::ui::View& v, double cornerRadius, double shadowRadius,
                                          oskit::ui::Size shadowOffset);
    static void setShadowWithRadius(oskit::ui::View& v, double radius);
    // Rounds only the given corners (a mask over the current bounds).
    static void setCornerRadius(oskit::ui::View& v, double radius, oskit::ui::Corners corners);
};
