#pragma once

#include <optional>

#include "oskit/ui/Geometry.h"

// The frames of the portrait gift-pack shop's views for one screen size. Seven screen heights have
// a set of their own; any other height takes the set of the nearest of them (so a 960-point
// window builds the 926 set), and every set places the buy button and the progress bar.
struct GiftShopFrames {
    // The screen heights that have a set, smallest first.
    static constexpr double kHeights[] = {568, 667, 736, 812, 844, 896, 926};

    // The set for a `width` x `height` screen.
    static GiftShopFrames forScreen(double width, double height);
    // The height whose set a screen of `height` uses.
    static double setHeight(double height);
    // The line the build writes to the debug log for a screen `height` points high, and whether it
    // comes before the set's views are made; none for the heights that write nothing.
    struct Marker {
        const char* text;
        bool beforeSet;
    };
    static std::optional<Marker> marker(double height);

    double set = 0;  // the height of the set used
    double titleFontSize = 17;
    oskit::ui::Rect containerView;
    oskit::ui::Rect zklb_title_label;  // in zklb_xglb_bj
    oskit::ui::Rect zklb_xglb_bj;
    oskit::ui::Rect mGiftRig;
    oskit::ui::Rect mTableview;
    oskit::ui::Rect mCollectionView;
    oskit::ui::Rect xslb_info_label;
    oskit::ui::Rect wxsc_rig_view;
    oskit::ui::Rect progress_bj_view;
    oskit::ui::Rect zzlb_btn_pay;
    oskit::ui::Rect progressView;
    oskit::ui::Rect djs_img;
    oskit::ui::Rect djs_bj_img;
    oskit::ui::Rect zklb_back_Image;
};
