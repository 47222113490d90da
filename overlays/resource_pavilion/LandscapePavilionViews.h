#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TableView.h"

// One lucky-draw tab of the landscape pavilion.
struct LandscapeWheelViews {
    std::shared_ptr<oskit::ui::View> tab;
    std::shared_ptr<oskit::ui::ImageView> zp_bg;
    std::shared_ptr<oskit::ui::ImageView> bs_d;
    // The pointer, the centre disc and its cap over the disc, as on the portrait wheel.
    std::shared_ptr<oskit::ui::ImageView> zsz_img;
    std::shared_ptr<oskit::ui::ImageView> zxyt_bg;
    std::shared_ptr<oskit::ui::ImageView> zxyt_xiao_bg;
    std::shared_ptr<oskit::ui::ImageView> gz;
    std::shared_ptr<oskit::ui::ImageView> ysbj_img;
    std::shared_ptr<oskit::ui::ImageView> ysbj_key;
    std::shared_ptr<oskit::ui::Label> ysbj_key_num_label;
    std::shared_ptr<oskit::ui::ImageView> botome_xx_bj;
    // The winners box's picture, where the box stands clear of the key box and the wheel.
    std::shared_ptr<oskit::ui::ImageView> botome_xx_bg;
    std::shared_ptr<oskit::ui::Label> hjxx_label;
    std::shared_ptr<oskit::ui::Button> d_lc;
    std::shared_ptr<oskit::ui::Button> w_lc;
};

// The landscape pavilion's views, built once by constraints against the main screen's size: the
// panel (side insets 20/50, or 100/80 on screens wider than 667 points), its close mark, four tab
// buttons down its left side with the two text lines beside the first, and four tab views on one
// spot, of which the first shows. Where a size and two edges fix one dimension the edges win;
// views no constraint places sit at their parent's top-left. Each wheel is as large as its tab is
// tall at most, at the tab's top-left, with a pointer and a hub. The controller wires the actions.
struct LandscapePavilionViews {
    static LandscapePavilionViews build(oskit::ui::View& into);

    // The tab buttons show tab `number` (1-4) as the active one.
    void showTab(int number) const;

    std::shared_ptr<oskit::ui::View> rootView;
    std::shared_ptr<oskit::ui::View> rootViewImg;
    std::shared_ptr<oskit::ui::ImageView> rootColse;
    std::shared_ptr<oskit::ui::Button> ZygBtn, FlzpBtn, CjzpBtn, ZztqpBtn;
    std::shared_ptr<oskit::ui::View> rootZygView, rootFlzpView, rootCjzpView, rootZztqView;
    std::shared_ptr<oskit::ui::Label> title_vip_jy;
    std::shared_ptr<oskit::ui::Label> title_zyg_zp_num;

    // The resources tab.
    std::shared_ptr<oskit::ui::View> ZygleftView;
    std::shared_ptr<oskit::ui::CollectionView> ZygrightCollection;
    std::shared_ptr<oskit::ui::Button> ZygBtnPay;
    std::shared_ptr<oskit::ui::View> ZygrightView;
    std::shared_ptr<oskit::ui::Label> zyg_info_title;
    std::shared_ptr<oskit::ui::ImageView> zyg_info_img;
    std::shared_ptr<oskit::ui::Label> zyg_info_ljlq, zyg_info_ljlq_info;
    std::shared_ptr<oskit::ui::Label> zyg_info_mrlq, zyg_info_mrlq_info;

    // The privilege tab: a table as large as its pane, at the pane's origin.
    std::shared_ptr<oskit::ui::TableView> zztq_tableview;

    LandscapeWheelViews flzp;
    LandscapeWheelViews cjzp;

private:
    void buildFrame(oskit::ui::View& into);
    void buildResources();
    void buildPrivileges();
    static LandscapeWheelViews buildWheel(const std::shared_ptr<oskit::ui::View>& tab, bool super,
                                          double screenHeight);
};
