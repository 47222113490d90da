/*
 * Builds the portrait pavilion's frames for one screen. forScreen snaps the height to the nearest
 * of seven layout heights, then stores each named view's frame in a map, mixing per-height
 * constants picked through PerHeight with the screen's real width and height. The static helpers
 * sort heights into own, scaled and nearest layouts and pick the log marker. setWheels writes one
 * frame under both wheel prefixes. Callers read frames back by name once forScreen has returned.
 */
#include "overlays/resource_pavilion/PavilionLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using oskit::ui::Rect;

namespace {

// Order matters here: kWidths and every PerHeight table index by position in this array, and
// layoutHeight keeps the earlier of two equally near heights.
constexpr int kHeights[] = {568, 667, 736, 812, 844, 896, 926};
// The width of the phone each layout height was made for, in the order of kHeights.
constexpr double kWidths[] = {320, 375, 414, 375, 390, 414, 428};

struct Marker {
    double height;
    const char* text;
};
// The heights the build names in the log.
constexpr Marker kMarkers[] = {{480, "ONESCREEN"},   {1104, "FOURSCREEN"}, {960, "FOURSCREENt1"},
                               {1136, "FOURSCREENt2"}, {1134, "FOURSCREEN3"}, {1920, "FOURSCREEN4"},
                               {812, "FOURSCREEN7"}};

// One value per layout height, in the order of kHeights.
struct PerHeight {
    // Seven entries, matching kHeights position by position.
    double at[7];
    double of(int height) const {
        for (int i = 0; i < 7; ++i) {
            if (kHeights[i] == height) {
                return at[i];
            }
        }
        // Only a height outside kHeights gets here, and it takes the 667 entry; forScreen never
        // passes one.
        return at[1];
    }
};

}  // namespace

double PavilionLayout::tabWidth(double width) {
    // The tab row is kept in single precision, as the frames were first worked out.
    const float row = static_cast<float>(width - 62);
    // Example: width 375 gives a 313-point row and tabs 78.25 points wide.
    return static_cast<double>(row / 4.0f);
}

double PavilionLayout::laidOutHeight(double height) {
    // Example: 480 is laid out as 568, while 700 stays 700.
    return std::max(height, static_cast<double>(kHeights[0]));
}

int PavilionLayout::layoutHeight(double height) {
    int best = kHeights[0];
    for (int candidate : kHeights) {
        // The strict comparison keeps the earlier candidate on a tie: 701.5 is 34.5 from both 667
        // and 736 and maps to 667. Another example: 790 maps to 812.
        if (std::fabs(candidate - height) < std::fabs(best - height)) {
            best = candidate;
        }
    }
    return best;
}

std::optional<PavilionLayout::Fit> PavilionLayout::scaledFit(double width, double height) {
    // The negated comparisons also reject NaN sizes.
    if (hasOwnLayout(height) || !(width > 0) || !(height > 0)) {
        return std::nullopt;
    }
    // The reference phone first; another takes its place only when it fills clearly more (the
    // phones of one shape fill the same within a hair).
    constexpr std::size_t kOrder[] = {1, 2, 4, 3, 5, 6, 0};
    std::optional<Fit> best;
    double bestCover = 0;
    for (std::size_t i : kOrder) {
        // scale is the largest zoom at which the phone fits inside the screen in both directions;
        // cover is the share of the screen's area the zoomed phone then fills.
        const double scale = std::min(width / kWidths[i], height / kHeights[i]);
        const double cover = kWidths[i] * kHeights[i] * scale * scale / (width * height);
        // Example 540x960: 375x667 fits at scale 1.4393 and covers 0.9995. 414x736 covers about
        // 1.0, which is not 0.01 more, so the 667 phone stays. 390x844 fits at 1.137 and covers
        // only 0.82.
        if (scale >= 1 && cover > bestCover + 0.01) {
            best = Fit{kHeights[i], kWidths[i], scale};
            bestCover = cover;
        }
    }
    return best;
}

bool PavilionLayout::hasOwnLayout(double height) {
    for (int candidate : kHeights) {
        // The comparison is exact, so 667.5 has no layout of its own.
        if (height == candidate) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> PavilionLayout::marker(double height) {
    for (const Marker& marker : kMarkers) {
        // Markers are checked before hasOwnLayout, so 812 still logs its marker. Other heights
        // with their own layout log nothing, and every remaining height logs the catch-all text.
        if (height == marker.height) {
            return std::string(marker.text);
        }
    }
    if (hasOwnLayout(height)) {
        return std::nullopt;
    }
    return std::string("FOURSCREEN10");
}

oskit::ui::Rect PavilionLayout::operator[](const std::string& name) const {
    const auto found = m_frames.find(name);
    return found == m_frames.end() ? Rect() : found->second;
}

void PavilionLayout::setWheels(const std::string& part, Rect frame) {
    set("flzp_" + part, frame);
    set("cjzp_" + part, frame);
}

PavilionLayout PavilionLayout::forScreen(double W, double H) {
    PavilionLayout layout;
    // Per-height constants come from the snapped h, while W and H stay the real screen size: a
    // 700-point screen takes the 667 values, yet its root_view is 610 tall.
    const int h = layoutHeight(H);
    layout.m_height = h;
    const double T = tabWidth(W);
    const bool small = h == 568;
    const bool tall = h >= 812;
    const bool roomy = h == 736 || h == 896 || h == 926;
    // y picks one value from a seven-entry table by h. Because h comes from layoutHeight, it
    // always matches a kHeights entry.
    auto y = [h](PerHeight values) { return values.of(h); };

    // Frame, header and tab bar.
    layout.set("root_view", tall ? Rect(0, 80, W, H - 230) : Rect(0, 20, W, H - 90));
    // A 55-point close mark at the left edge, 80 points above the bottom on tall layouts and 60
    // elsewhere.
    layout.set("zyg_back_Image", Rect(0, H - (tall ? 80 : 60), 55, 55));
    layout.set("zyg_title_img", Rect(20, y({{0, 14, 20, 16, 16, 20, 26}}), W / 2, 80));
    layout.set("zyg_title_stack", small ? Rect(25, 58, W - 20, 35)
                                        : Rect(30, y({{58, 78, 90, 80, 86, 94, 100}}), W - 58, h == 667 ? 38 : 45));
    const char* tabs[] = {"zyg_btn", "zyg_flzp", "zyg_cjzp", "zyg_zztq"};
    const char* badges[] = {"zyg_zyg_hd", "zyg_flzp_hd", "zyg_cjzp_hd", "zyg_zztq_hd"};
    for (int i = 0; i < 4; ++i) {
        // At 568 each tab is two points wider and overlaps the next.
        layout.set(tabs[i], Rect(i * T, 0, small ? T + 2 : T, i == 0 ? 48 : 40));
        // The last badge sits 77 points in from the right edge; the others sit at their tab's
        // right end. With T = 78.25, the first badge is at x 63.25.
        layout.set(badges[i], Rect(i == 3 ? W - 77 : (i + 1) * T - 15, 0, 15, 15));
    }
    // The notice line has no place of its own at 568: it sits under the page there.
    layout.set("zyg_btomm_root_title", Rect(30, y({{445, 533, 595, 535, 565, 615, 643}}), W - 80, 10));

    // Page 1, the resource activities.
    layout.set("zyg_view", Rect(40, y({{105, 125, 140, 130, 145, 150, 155}}), W - 80, 400));
    // At 568 the left pane starts 10 points left of the page and is shorter.
    layout.set("zyg_left_view", small ? Rect(-10, 0, 100, 330) : Rect(0, 0, 100, 400));
    layout.set("zyg_left_tableview", small ? Rect(-6, 0, 92, 330) : Rect(4, 0, 92, 350));
    layout.set("zyg_right_view", small ? Rect(90, 0, W - 156, 300) : Rect(100, 0, W - 176, 300));
    layout.set("zyg_ljlq_label", Rect(80, 10, 100, 15));
    layout.set("zyg_mrlq_label", Rect(80, 112, 100, 15));
    layout.set("zyg_right_root_view", Rect(80, 35, 50, 50));
    layout.set("zyg_right_root_image", Rect(2, 2, 46, 46));
    layout.set("zyg_right_root_goods_num", Rect(0, 40, 46, 10));
    layout.set("zyg_right_root_title", Rect(80, 90, 60, 15));
    layout.set("zyg_djs_label", Rect(110, small ? 290 : 310, W / 2 - 20, 15));
    layout.set("zyg_btn_isbuy", small ? Rect(110, 310, W / 2 - 20, 30) : Rect(110, 330, W / 2 - 20, 45));
    // The collection's x offset also varies with the layout height.
    layout.set("zyg_right_collection", Rect(y({{0, 33, 0, 30, 30, 40, 45}}), 135, W / 2 - 35, 140));

    // Page 4, the sponsor privileges.
    const double privilegeHeight = y({{330, 400, 450, 400, 400, 450, 400}});
    layout.set("zztq_view", Rect(40, y({{105, 125, 145, 125, 135, 145, 135}}), W - 80, privilegeHeight));
    // The table fills its pane from the pane's origin, at the same height.
    layout.set("zztq_tableview", Rect(0, 0, W - 80, privilegeHeight));

    // Pages 2 and 3, the wheels.
    const double wheelY = y({{125, 125, 145, 125, 145, 145, 155}});
    layout.set("flzp_view", Rect(40, wheelY, W - 80, 400));
    layout.set("cjzp_view", Rect(40, wheelY, W - 80, 400));
    // The wheel reaches 20 points above and left of its pane, and 40 points up at 568.
    const Rect wheel = small ? Rect(-20, -40, 230, 230) : Rect(-20, -20, 300, 300);
    layout.setWheels("zp_bg", wheel);
    layout.setWheels("bs_d", wheel);
    layout.setWheels("zxyt_bg", small ? Rect(70, 55, 50, 50) : Rect(95, 95, 70, 70));
    layout.setWheels("zxyt_xiao_bg", small ? Rect(75, 65, 30, 30) : Rect(115, 115, 30, 30));
    layout.setWheels("zxyt_zhizhen_bg", Rect(85, 10, 90, 130));
    layout.setWheels("zsz_img", Rect(115, 75, 30, 70));
    // At 568 the two wheels' key boxes sit 10 points apart in x. On other heights both share one
    // frame, which is larger on the roomy heights.
    if (small) {
        layout.set("flzp_ysbj_img", Rect(W - 135, -25, 70, 30));
        layout.set("cjzp_ysbj_img", Rect(W - 145, -25, 70, 30));
    } else {
        layout.setWheels("ysbj_img", roomy ? Rect(W - 165, 0, 85, 40) : Rect(W - 145, 0, 70, 30));
    }
    layout.setWheels("ysbj_key", roomy ? Rect(5, 10, 20, 20) : Rect(5, 5, 20, 20));
    layout.setWheels("ysbj_key_num_label", roomy ? Rect(20, 10, 65, 20) : Rect(20, 5, 50, 20));
    // Only 926 gets the larger winners box.
    layout.setWheels("botome_xx_bj", h == 926 ? Rect(-20, 255, 280, 220) : Rect(-25, 235, 250, 180));
    layout.setWheels("hjxx_label", Rect(35, 35, 180, 120));
    // At 568 each wheel's two buttons get frames of their own; elsewhere both wheels share them.
    if (small) {
        layout.set("flzp_btn_o", Rect(180, 200, 70, 35));
        layout.set("flzp_btn_w", Rect(180, 245, 70, 35));
        layout.set("cjzp_btn_o", Rect(180, 220, 70, 35));
        layout.set("cjzp_btn_w", Rect(180, 270, 70, 35));
    } else {
        layout.setWheels("btn_o", Rect(210, 290, 80, 35));
        layout.setWheels("btn_w", Rect(210, 345, 80, 35));
    }
    // These frames are set only under cjzp names; the same parts read with a flzp prefix return
    // the zero rectangle.
    layout.set("cjzp_jdtbj", Rect(roomy ? W - 125 : W - 105, 100, 15, 160));
    // The inner bar sits 2 points in from the left of its 15-wide track and is 11 wide.
    layout.set("cjzp_jdt", Rect(2, 0, 11, 160));
    layout.set("cjzp_bx_img", Rect(roomy ? W - 165 : W - 150, 200, 80, 80));
    layout.set("cjzp_bx_hd", Rect(60, 20, 15, 15));
    layout.set("cjzp_bx_label", Rect(W - 177, 160, 160, 15));
    return layout;
}
