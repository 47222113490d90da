#pragma once

#include <map>
#include <optional>
#include <string>

#include "oskit/ui/Geometry.h"

// The portrait pavilion's frames by screen height. Seven heights have a layout of their own (568,
// 667, 736, 812, 844, 896, 926); any other height takes the layout of the nearest of them, so the
// screen always shows its pages and its close mark. Frames are in the parent's coordinates and
// bring in the screen's width W, its height H and the tab width T = (W - 62) / 4, the tab row
// being held in single precision.
class PavilionLayout {
public:
    // A phone screen a layout was made for, shown `scale` times larger.
    struct Fit {
        int height = 667;
        double width = 375;
        double scale = 1;
    };
    // A screen whose height has no layout of its own but that holds one of the phones the layouts
    // were made for at least at their size shows that phone's layout scaled up, centred, as the
    // system's display zoom does: the phone of the shape that fills most of the screen (540x960
    // is the 375x667 phone 1.44 times larger). Nothing for a height with a layout, or a screen
    // smaller than every phone (it takes the nearest layout, see laidOutHeight).
    static std::optional<Fit> scaledFit(double width, double height);

    // The layout for a screen of `width` x `height` points.
    static PavilionLayout forScreen(double width, double height);
    // The height whose layout a screen of `height` takes, and whether it has one of its own.
    static int layoutHeight(double height);
    static bool hasOwnLayout(double height);
    // The text the build logs for `height`, or nothing (only 812 of the heights with a layout logs).
    static std::optional<std::string> marker(double height);
    // One tab's width.
    static double tabWidth(double width);
    // The height a screen of `height` is laid out for: a screen shorter than the smallest layout
    // takes that layout at its own height, and the panel scrolls (see PavilionViews).
    static double laidOutHeight(double height);

    int height() const { return m_height; }
    // The frame of the view of that property name; a zero rectangle for a name without one.
    oskit::ui::Rect operator[](const std::string& name) const;
    bool contains(const std::string& name) const { return m_frames.count(name) != 0; }

private:
    void set(const std::string& name, oskit::ui::Rect frame) { m_frames[name] = frame; }
    // The same frame for the welfare and the super wheel's view of `part` ("zp_bg": flzp_zp_bg and
    // cjzp_zp_bg).
    void setWheels(const std::string& part, oskit::ui::Rect frame);

    int m_height = 667;
    std::map<std::string, oskit::ui::Rect> m_frames;
};
