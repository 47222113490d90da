#pragma once

#include "oskit/ui/Geometry.h"

namespace oskit::ui {

// The device's screen (UIScreen mainScreen): its bounds in points and its pixels per point. The
// window host sets it from the application's window; tests set it themselves.
class Screen {
public:
    static Screen& main();

    Rect bounds() const { return Rect({0, 0}, m_size); }
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale > 0 ? scale : 1; }

private:
    Size m_size{375, 667};
    double m_scale = 2;
};

}  // namespace oskit::ui
