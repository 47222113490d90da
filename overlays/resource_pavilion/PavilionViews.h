#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/StackView.h"
#include "oskit/ui/TableView.h"
#include "overlays/resource_pavilion/PavilionLayout.h"

// The views of one lucky-draw wheel page (welfare or super); the super page adds its chest and
// progress track.
struct PavilionWheelViews {
    std::shared_ptr<oskit::ui::View> view;
    std::shared_ptr<oskit::ui::ImageView> wenhao;
    std::shared_ptr<oskit::ui::ImageView> zp_bg;
    std::shared_ptr<oskit::ui::ImageView> zsz_img;
    std::shared_ptr<oskit::ui::ImageView> zxyt_zhizhen_bg;
    std::shared_ptr<oskit::ui::ImageView> zxyt_bg;
    std::shared_ptr<oskit::ui::ImageView> zxyt_xiao_bg;
    std::shared_ptr<oskit::ui::ImageView> bs_d;
    std::shared_ptr<oskit::ui::ImageView> ysbj_img;
    std::shared_ptr<oskit::ui::ImageView> ysbj_key;
    std::shared_ptr<oskit::ui::Label> ysbj_key_num_label;
    std::shared_ptr<oskit::ui::ImageView> botome_xx_bj;
    std::shared_ptr<oskit::ui::Label> hjxx_label;
    std::shared_ptr<oskit::ui::Button> btn_o;
    std::shared_ptr<oskit::ui::Button> btn_w;
    // Super wheel only.
    std::shared_ptr<oskit::ui::View> jdtbj;
    std::shared_ptr<oskit::ui::View> jdt;
    std::shared_ptr<oskit::ui::ImageView> bx_img;
    std::shared_ptr<oskit::ui::ImageView> bx_hd;
    std::shared_ptr<oskit::ui::Label> bx_label;
};

// The portrait pavilion's whole view tree, made once with the frames of a layout: the panel with
// its close mark outside it, the title, the tab bar (the tabs and their badges are plain subviews
// of the stack, placed by their frames), the four pages on one spot of which the first is shown,
// and the notice line. Content, fonts and colours are fixed here; the controller wires the actions
// and fills the pages.
struct PavilionViews {
    // Builds every view and attaches it to `into` (the controller's view).
    static PavilionViews build(const PavilionLayout& layout, double screenWidth, oskit::ui::View& into);
    // On a screen shorter than the `laidOut` height the views were built for, the panel goes into
    // a scroll view above the close mark, which keeps its distance from the screen's bottom, so
    // every page and its buttons stay reachable. A screen tall enough keeps the tree as built.
    void fitToScreen(double laidOut, double screenWidth, double screenHeight, oskit::ui::View& into);
    // Builds the views of a phone's layout on a stage of that phone's size, scaled up and centred
    // on a screen of `screen` size (see PavilionLayout::scaledFit).
    static PavilionViews buildScaled(const PavilionLayout::Fit& fit, oskit::ui::Size screen, oskit::ui::View& into);

    // Holds the panel and the close mark on a screen that shows a phone's layout scaled up; null
    // otherwise.
    std::shared_ptr<oskit::ui::View> stage;
    std::shared_ptr<oskit::ui::View> root_view;
    // Holds `root_view` on a screen shorter than its layout; null otherwise.
    std::shared_ptr<oskit::ui::ScrollView> root_scroll;
    std::shared_ptr<oskit::ui::ImageView> zyg_back_Image;
    std::shared_ptr<oskit::ui::ImageView> zyg_title_img;
    std::shared_ptr<oskit::ui::StackView> zyg_title_stack;
    std::shared_ptr<oskit::ui::Button> zyg_btn, zyg_flzp, zyg_cjzp, zyg_zztq;
    std::shared_ptr<oskit::ui::ImageView> zyg_zyg_hd, zyg_flzp_hd, zyg_cjzp_hd, zyg_zztq_hd;
    std::shared_ptr<oskit::ui::Label> zyg_btomm_root_title;

    std::shared_ptr<oskit::ui::View> zyg_view;
    std::shared_ptr<oskit::ui::View> zyg_left_view;
    std::shared_ptr<oskit::ui::TableView> zyg_left_tableview;
    std::shared_ptr<oskit::ui::View> zyg_right_view;
    std::shared_ptr<oskit::ui::Label> zyg_ljlq_label, zyg_mrlq_label;
    std::shared_ptr<oskit::ui::View> zyg_right_root_view;
    std::shared_ptr<oskit::ui::ImageView> zyg_right_root_image;
    std::shared_ptr<oskit::ui::Label> zyg_right_root_goods_num;
    std::shared_ptr<oskit::ui::Label> zyg_right_root_title;
    std::shared_ptr<oskit::ui::CollectionView> zyg_right_collection;
    std::shared_ptr<oskit::ui::Label> zyg_djs_label;
    std::shared_ptr<oskit::ui::Button> zyg_btn_isbuy;

    std::shared_ptr<oskit::ui::View> zztq_view;
    std::shared_ptr<oskit::ui::TableView> zztq_tableview;

    PavilionWheelViews flzp;
    PavilionWheelViews cjzp;

    // A tab's picture: the selected one is raised by its content insets.
    static void setTabLook(oskit::ui::Button& tab, bool selected);
    // The tab buttons and the pages, tab 1 first.
    std::shared_ptr<oskit::ui::Button> tab(int number) const;
    std::shared_ptr<oskit::ui::View> page(int number) const;
};
