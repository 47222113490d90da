/*
 * Builds the resource pavilion's whole view tree from a PavilionLayout that maps part names to
 * frames. `build` creates the frame, the tab bar with its badges, the notice and four pages. Only
 * page 1 starts visible, and tab 1 starts selected. The two wheel pages share one builder, and the
 * super wheel adds a progress track and a chest. `buildScaled` puts the tree on a scaled stage.
 * `fitToScreen` can wrap the panel in a scroll view when the screen is too short for it. `tab` and
 * `page` map tab numbers 1–4 to their button and page.
 */
#include "overlays/resource_pavilion/PavilionViews.h"

#include <algorithm>
#include <cmath>

#include "oskit/ui/LayoutConstraint.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/UIColorAddition.h"
#include "overlays/resource_pavilion/PavilionLook.h"
#include "overlays/resource_pavilion/ZygLeftCell.h"
#include "overlays/resource_pavilion/ZygRigthCellCollectionViewCell.h"

using oskit::ui::Color;
using oskit::ui::Rect;

namespace {

// The picture names for a tab's two states. setTabLook picks between them.
constexpr const char* kTabSelected = "port_gm_resource_top_button_selected_.png";
constexpr const char* kTabUnselected = "port_gm_resource_top_button_unselected.png";
// The notice at the foot of the panel, shown on every tab.
constexpr const char* kNotice = "充值购买不激活线上线下活动，同时不获取VIP经验!";

// Default-constructs the view and takes its frame from the layout entry of the same name. Every
// part built this way is placed by name.
template <typename V>
std::shared_ptr<V> made(const PavilionLayout& layout, const std::string& name) {
    auto view = std::make_shared<V>();
    view->setFrame(layout[name]);
    return view;
}

// Builds an image view from the layout, and PavilionLook sets its picture from `file`, with the
// fallback colour passed alongside.
std::shared_ptr<oskit::ui::ImageView> picture(const PavilionLayout& layout, const std::string& name,
                                              const std::string& file, const Color& fallback) {
    auto view = made<oskit::ui::ImageView>(layout, name);
    PavilionLook::picture(*view, file, fallback);
    return view;
}

std::shared_ptr<oskit::ui::Label> label(const PavilionLayout& layout, const std::string& name,
                                        const oskit::text::Font& font, const Color& colour,
                                        oskit::ui::TextAlignment alignment, std::string text = {}) {
    auto view = made<oskit::ui::Label>(layout, name);
    view->setFont(font);
    view->setTextColor(colour);
    view->setTextAlignment(alignment);
    view->setText(std::move(text));
    return view;
}

// Every pavilion button gets the same bold font, background, brown title and final flag. Only the
// title and the font size differ.
std::shared_ptr<oskit::ui::Button> button(const PavilionLayout& layout, const std::string& name,
                                          const std::string& title, double fontSize) {
    auto view = made<oskit::ui::Button>(layout, name);
    view->setFont(PavilionLook::bold(fontSize));
    PavilionLook::setButton(*view, title, PavilionLook::kButtonBg, PavilionLook::brown(), true);
    return view;
}

// Builds one wheel page. Each part's frame is named by prefix plus suffix, so "flzp" with "_zp_bg"
// reads the frame "flzp_zp_bg". The draw buttons are created here but not added. build adds them
// in an order specific to each page.
PavilionWheelViews wheel(const PavilionLayout& layout, const std::string& prefix,
                         const std::string& background, const oskit::ui::ImagePtr& mark) {
    const Color brown = PavilionLook::brown();
    const auto at = [&](const char* part) { return prefix + part; };
    PavilionWheelViews w;
    w.view = made<oskit::ui::View>(layout, at("_view"));
    // The mark takes no frame from the layout. The constraints below place it instead.
    w.wenhao = std::make_shared<oskit::ui::ImageView>(mark);
    // Without a "?" picture, the mark shows as a plain coloured square.
    if (!mark) {
        w.wenhao->setBackgroundColor(UIColorAddition::colorWithRed(250, 214, 110));
    }
    w.wenhao->setUserInteractionEnabled(true);
    w.zp_bg = picture(layout, at("_zp_bg"), background,
                      UIColorAddition::colorWithRed(240, 200, 120).withAlpha(0.6));
    // A corner radius of half the width rounds the wheel when its frame is square. The same
    // applies to the two centre plates below.
    w.zp_bg->setCornerRadius(w.zp_bg->bounds().size.width / 2);
    w.zsz_img = picture(layout, at("_zsz_img"), "gm_resource_pointer.png", Color::clear());
    w.zxyt_zhizhen_bg = picture(layout, at("_zxyt_zhizhen_bg"), "gm_resource_chose_bg.png", Color::clear());
    w.zxyt_bg = picture(layout, at("_zxyt_bg"), "gm_resource_lottery_center_bg2.png", brown);
    w.zxyt_bg->setCornerRadius(w.zxyt_bg->bounds().size.width / 2);
    w.zxyt_xiao_bg = picture(layout, at("_zxyt_xiao_bg"), "gm06.png", PavilionLook::crimson());
    w.zxyt_xiao_bg->setCornerRadius(w.zxyt_xiao_bg->bounds().size.width / 2);
    w.zxyt_xiao_bg->setUserInteractionEnabled(true);
    w.bs_d = picture(layout, at("_bs_d"), "zp_flzpd.png", Color::clear());
    w.ysbj_img = picture(layout, at("_ysbj_img"), "gm_resource_key_bg.png",
                         UIColorAddition::colorWithRed(250, 232, 196));
    w.ysbj_key =
        picture(layout, at("_ysbj_key"), "gm_resource_key.png", UIColorAddition::colorWithRed(250, 214, 110));
    w.ysbj_key_num_label = label(layout, at("_ysbj_key_num_label"), PavilionLook::bold(14), brown,
                                 oskit::ui::TextAlignment::Center, "0");
    w.botome_xx_bj = picture(layout, at("_botome_xx_bj"), "gm_resource_item_bg.png",
                             UIColorAddition::colorWithRed(250, 232, 196));
    w.hjxx_label =
        label(layout, at("_hjxx_label"), PavilionLook::bold(10), brown, oskit::ui::TextAlignment::Left);
    // Zero lines lets the label wrap onto as many lines as the text needs.
    w.hjxx_label->setNumberOfLines(0);
    w.hjxx_label->setLineBreakMode(oskit::ui::LineBreak::WordWrap);
    w.btn_o = button(layout, at("_btn_o"), "点击单抽", 12);
    w.btn_w = button(layout, at("_btn_w"), "点击五连抽", 12);

    // The mark lies lowest; the pictures above it take no touches, so a tap still reaches it.
    w.view->addSubview(w.wenhao);
    for (const auto& part :
         {w.zp_bg, w.zsz_img, w.zxyt_zhizhen_bg, w.zxyt_bg, w.zxyt_xiao_bg, w.bs_d, w.ysbj_img}) {
        w.view->addSubview(part);
    }
    // The key and its count are children of the key plate, so they move and clip with it.
    w.ysbj_img->addSubview(w.ysbj_key);
    w.ysbj_img->addSubview(w.ysbj_key_num_label);
    w.view->addSubview(w.botome_xx_bj);
    w.botome_xx_bj->addSubview(w.hjxx_label);
    oskit::ui::View& page = *w.view;
    // The constraints must come after the mark joins the page, because they refer to the page's
    // anchors. They pin a 30×30 square 2 points in from the top-left corner.
    w.wenhao->makeConstraints([&](oskit::ui::ConstraintMaker& make) {
        make.left().equalTo(page.leftAnchor()).offset(2);
        make.top().equalTo(page.topAnchor()).offset(2);
        make.size().equalTo(oskit::ui::Size{30, 30});
    });
    return w;
}

// Adds the super wheel's extras. A track (jdtbj) holds a fill (jdt), both rounded and clipped. A
// chest (bx_img) takes taps and has a red dot (bx_hd), and a label goes with it. build adds the
// track, chest and label to the page.
void addSuperParts(const PavilionLayout& layout, PavilionWheelViews& w) {
    w.jdtbj = made<oskit::ui::View>(layout, "cjzp_jdtbj");
    w.jdtbj->setBackgroundColor(UIColorAddition::colorWithRed(255, 203, 220));
    w.jdtbj->setCornerRadius(8);
    w.jdtbj->setClipsToBounds(true);
    w.jdt = made<oskit::ui::View>(layout, "cjzp_jdt");
    w.jdt->setBackgroundColor(UIColorAddition::colorWithRed(32, 245, 255));
    w.jdt->setCornerRadius(8);
    w.jdt->setClipsToBounds(true);
    w.bx_img = picture(layout, "cjzp_bx_img", "gm_bx_el.png", UIColorAddition::colorWithRed(196, 120, 62));
    w.bx_img->setUserInteractionEnabled(true);
    w.bx_hd = picture(layout, "cjzp_bx_hd", "gm_store_red_point.png", Color{1, 0, 0, 1});
    w.bx_label = label(layout, "cjzp_bx_label", PavilionLook::bold(14), PavilionLook::brown(),
                       oskit::ui::TextAlignment::Center);
    // Turned a quarter about its centre so that it reads along the track.
    w.bx_label->setTransform(oskit::ui::AffineTransform::rotation(M_PI / 2));
    w.jdtbj->addSubview(w.jdt);
    w.bx_img->addSubview(w.bx_hd);
}

}  // namespace

// `W` sets only the width of the right grid's cells. Every other part takes its frame from
// `layout`. Parts are created first and stacked afterwards. Among siblings, a view added later
// draws above one added earlier.
PavilionViews PavilionViews::build(const PavilionLayout& layout, double W, oskit::ui::View& into) {
    using oskit::ui::TextAlignment;
    const Color brown = PavilionLook::brown();
    PavilionViews v;

    // Frame, header and tab bar.
    v.root_view = made<oskit::ui::View>(layout, "root_view");
    PavilionLook::panel(*v.root_view, "port_gm_resource_bg");
    v.zyg_back_Image =
        picture(layout, "zyg_back_Image", "port_gm_resource_back.png", PavilionLook::crimson());
    v.zyg_back_Image->setUserInteractionEnabled(true);
    v.zyg_title_img = picture(layout, "zyg_title_img", "gm_resource_cjsc.png", Color::clear());
    v.zyg_title_stack = made<oskit::ui::StackView>(layout, "zyg_title_stack");
    v.zyg_title_stack->setAxis(oskit::ui::StackView::Axis::Horizontal);
    v.zyg_title_stack->setDistribution(oskit::ui::StackView::Distribution::FillEqually);
    v.zyg_title_stack->setSpacing(10);
    v.zyg_title_stack->setAlignment(oskit::ui::StackView::Alignment::Fill);
    const char* titles[] = {"资源阁", "福利转盘", "超级转盘", "赞助特权"};
    const char* tabNames[] = {"zyg_btn", "zyg_flzp", "zyg_cjzp", "zyg_zztq"};
    std::shared_ptr<oskit::ui::Button>* tabs[] = {&v.zyg_btn, &v.zyg_flzp, &v.zyg_cjzp, &v.zyg_zztq};
    // The index here runs from 0 to 3, while tab() and page() number the tabs 1 to 4. Only index 0
    // starts selected.
    for (int i = 0; i < 4; ++i) {
        auto tab = made<oskit::ui::Button>(layout, tabNames[i]);
        tab->setTitle(titles[i]);
        tab->setFont(PavilionLook::bold(14));
        tab->setTitleColor(brown);
        setTabLook(*tab, i == 0);
        *tabs[i] = tab;
    }
    const char* badgeNames[] = {"zyg_zyg_hd", "zyg_flzp_hd", "zyg_cjzp_hd", "zyg_zztq_hd"};
    std::shared_ptr<oskit::ui::ImageView>* badges[] = {&v.zyg_zyg_hd, &v.zyg_flzp_hd, &v.zyg_cjzp_hd,
                                                       &v.zyg_zztq_hd};
    for (int i = 0; i < 4; ++i) {
        *badges[i] = picture(layout, badgeNames[i], "gm_store_red_point.png", Color{1, 0, 0, 1});
        (*badges[i])->setCornerRadius(7.5);
    }
    v.zyg_btomm_root_title = label(layout, "zyg_btomm_root_title", PavilionLook::bold(10),
                                   PavilionLook::crimson(), TextAlignment::Center, kNotice);
    // The notice lies over the wheels too: its own light plate keeps it readable on every tab.
    GiftCellViews::lightPlate(*v.zyg_btomm_root_title);

    // Page 1.
    v.zyg_view = made<oskit::ui::View>(layout, "zyg_view");
    v.zyg_left_view = made<oskit::ui::View>(layout, "zyg_left_view");
    PavilionLook::panel(*v.zyg_left_view, "port_gm_resource_zyg_left_bg");
    v.zyg_right_view = made<oskit::ui::View>(layout, "zyg_right_view");
    PavilionLook::panel(*v.zyg_right_view, "port_gm_resource_zyg_right_bg");
    // The table views are built straight from their layout frames rather than through `made`.
    v.zyg_left_tableview = std::make_shared<oskit::ui::TableView>(layout["zyg_left_tableview"]);
    v.zyg_left_tableview->setSeparatorStyle(oskit::ui::TableView::SeparatorStyle::None);
    v.zyg_left_tableview->setTableFooterView(std::make_shared<oskit::ui::View>(Rect()));
    v.zyg_left_tableview->setBackgroundColor(Color::clear());
    v.zyg_djs_label = label(layout, "zyg_djs_label", oskit::text::Font::system(12), Color{1, 0, 0, 1},
                            TextAlignment::Left, "倒计时：");
    GiftCellViews::darkPlate(*v.zyg_djs_label);
    v.zyg_btn_isbuy = button(layout, "zyg_btn_isbuy", "购买", 12);
    v.zyg_ljlq_label = label(layout, "zyg_ljlq_label", oskit::text::Font::system(14), brown,
                             TextAlignment::Left, "立即领取");
    v.zyg_mrlq_label = label(layout, "zyg_mrlq_label", oskit::text::Font::system(14), brown,
                             TextAlignment::Left, "每日领取");
    v.zyg_right_root_view = made<oskit::ui::View>(layout, "zyg_right_root_view");
    PavilionLook::panel(*v.zyg_right_root_view, "gm_store_prop_bg");
    v.zyg_right_root_title = label(layout, "zyg_right_root_title", oskit::text::Font::system(11),
                                   Color::black(), TextAlignment::Left);
    oskit::ui::FlowLayout grid;
    grid.scrollDirection = oskit::ui::FlowLayout::Direction::Vertical;
    grid.minimumLineSpacing = 30;
    grid.minimumInteritemSpacing = 3;
    grid.sectionInset = oskit::ui::EdgeInsets{5, 5, 5, 5};
    // For example, a W of 390 gives cells (130 − 35) / 2 = 47.5 wide and 40 high.
    grid.itemSize = oskit::ui::Size{(W / 3 - 35) / 2, 40};
    v.zyg_right_collection =
        std::make_shared<oskit::ui::CollectionView>(layout["zyg_right_collection"], grid);
    v.zyg_right_collection->setBackgroundColor(Color::clear());
    v.zyg_right_collection->registerClass<ZygRigthCellCollectionViewCell>(
        ZygRigthCellCollectionViewCell::kIdentifier);
    v.zyg_right_root_image = made<oskit::ui::ImageView>(layout, "zyg_right_root_image");
    v.zyg_right_root_goods_num = label(layout, "zyg_right_root_goods_num", PavilionLook::bold(8),
                                       PavilionLook::crimson(), TextAlignment::Right);
    PavilionLook::countBadge(*v.zyg_right_root_goods_num);

    // Page 4.
    v.zztq_view = made<oskit::ui::View>(layout, "zztq_view");
    // Pages 2, 3 and 4 all start hidden, which leaves page 1 showing under the selected first tab.
    v.zztq_view->setHidden(true);
    v.zztq_tableview = std::make_shared<oskit::ui::TableView>(layout["zztq_tableview"]);
    v.zztq_tableview->setSeparatorStyle(oskit::ui::TableView::SeparatorStyle::None);
    v.zztq_tableview->setTableFooterView(std::make_shared<oskit::ui::View>(Rect()));
    v.zztq_tableview->setBackgroundColor(Color::clear());

    // Pages 2 and 3: one "?" picture for both marks.
    const oskit::ui::ImagePtr mark = GiftBundle::picture("wenhao");
    v.flzp = wheel(layout, "flzp", "gm_resource_lottery_bg.png", mark);
    v.cjzp = wheel(layout, "cjzp", "gm_resource_super_lottery_bg.png", mark);
    addSuperParts(layout, v.cjzp);
    v.flzp.view->setHidden(true);
    v.cjzp.view->setHidden(true);
    // The welfare page's five-draw button lies below its single-draw one.
    v.flzp.view->addSubview(v.flzp.btn_w);
    v.flzp.view->addSubview(v.flzp.btn_o);
    // On the super page, the five-draw button lies above the single-draw one. The track, the chest
    // and the chest's label follow on top.
    v.cjzp.view->addSubview(v.cjzp.btn_o);
    v.cjzp.view->addSubview(v.cjzp.btn_w);
    v.cjzp.view->addSubview(v.cjzp.jdtbj);
    v.cjzp.view->addSubview(v.cjzp.bx_img);
    v.cjzp.view->addSubview(v.cjzp.bx_label);

    // Stacking orders.
    into.addSubview(v.root_view);
    into.addSubview(v.zyg_back_Image);
    v.root_view->addSubview(v.zyg_title_img);
    v.root_view->addSubview(v.zyg_title_stack);
    v.root_view->addSubview(v.zyg_view);
    v.root_view->addSubview(v.zztq_view);
    v.root_view->addSubview(v.flzp.view);
    v.root_view->addSubview(v.cjzp.view);
    // Added last, so the notice lies above every page.
    v.root_view->addSubview(v.zyg_btomm_root_title);
    // Tabs and badges are plain subviews of the stack: their frames place them, badges above.
    for (auto* tab : tabs) {
        v.zyg_title_stack->addSubview(*tab);
    }
    for (auto* badge : badges) {
        v.zyg_title_stack->addSubview(*badge);
    }
    v.zyg_view->addSubview(v.zyg_left_view);
    v.zyg_view->addSubview(v.zyg_right_view);
    v.zyg_view->addSubview(v.zyg_left_tableview);
    v.zyg_view->addSubview(v.zyg_djs_label);
    v.zyg_view->addSubview(v.zyg_btn_isbuy);
    v.zyg_right_view->addSubview(v.zyg_ljlq_label);
    v.zyg_right_view->addSubview(v.zyg_mrlq_label);
    v.zyg_right_view->addSubview(v.zyg_right_root_view);
    v.zyg_right_view->addSubview(v.zyg_right_root_title);
    v.zyg_right_view->addSubview(v.zyg_right_collection);
    v.zyg_right_root_view->addSubview(v.zyg_right_root_image);
    v.zztq_view->addSubview(v.zztq_tableview);
    // Added after the image, so the count draws over the goods picture.
    v.zyg_right_root_view->addSubview(v.zyg_right_root_goods_num);
    return v;
}

// Lays out the panel at the fitted width and height, on a clear stage centred on the screen and
// scaled by fit.scale. For example, a fit of 390×844 at scale 0.9 shows at 351×759.6. The stage is
// kept in the returned views so it lives as long as they do.
PavilionViews PavilionViews::buildScaled(const PavilionLayout::Fit& fit, oskit::ui::Size screen,
                                         oskit::ui::View& into) {
    auto stage = std::make_shared<oskit::ui::View>(Rect(0, 0, fit.width, fit.height));
    stage->setBackgroundColor(Color::clear());
    stage->setCenter(oskit::ui::Point{screen.width / 2, screen.height / 2});
    stage->setTransform(oskit::ui::AffineTransform::scale(fit.scale, fit.scale));
    into.addSubview(stage);
    PavilionViews views = build(PavilionLayout::forScreen(fit.width, fit.height), fit.width, *stage);
    views.stage = std::move(stage);
    return views;
}

// Needs a built tree, because it reads zyg_back_Image and root_view. When the screen is at least
// as tall as the laid-out panel, nothing changes.
void PavilionViews::fitToScreen(double laidOut, double W, double H, oskit::ui::View& into) {
    if (H >= laidOut) {
        return;
    }
    // The panel scrolls in the part above the close mark's row.
    const double closeRow = zyg_back_Image->frame().origin.y;
    root_scroll =
        std::make_shared<oskit::ui::ScrollView>(Rect(0, 0, W, std::max(0.0, closeRow - (laidOut - H))));
    root_scroll->setContentSize(oskit::ui::Size{W, closeRow});
    root_scroll->setBackgroundColor(Color::clear());
    root_view->removeFromSuperview();
    root_scroll->addSubview(root_view);
    // Inserted at index 0 so that the close mark and everything else in `into` stays above it.
    into.insertSubview(root_scroll, 0);
    Rect close = zyg_back_Image->frame();
    close.origin.y -= laidOut - H;
    zyg_back_Image->setFrame(close);
}

// A selected tab raises its content by 10 points through a top inset of −10. When the tab picture
// cannot be loaded, a plain colour for the state stands in.
void PavilionViews::setTabLook(oskit::ui::Button& tab, bool selected) {
    tab.setBackgroundImage(PavilionLook::imageNamed(selected ? kTabSelected : kTabUnselected));
    if (!tab.backgroundImage(oskit::ui::Normal)) {
        tab.setBackgroundColor(selected ? UIColorAddition::colorWithRed(250, 214, 110)
                                        : UIColorAddition::colorWithRed(222, 176, 112));
    }
    tab.setContentEdgeInsets(oskit::ui::EdgeInsets{selected ? -10.0 : 0.0, 0, 0, 0});
}

// Tab numbers run from 1 to 4, and any other number returns null.
std::shared_ptr<oskit::ui::Button> PavilionViews::tab(int number) const {
    switch (number) {
        case 1:
            return zyg_btn;
        case 2:
            return zyg_flzp;
        case 3:
            return zyg_cjzp;
        case 4:
            return zyg_zztq;
        default:
            return nullptr;
    }
}

// Numbered the same way as tab(), so tab n and page n belong together. Any other number returns
// null.
std::shared_ptr<oskit::ui::View> PavilionViews::page(int number) const {
    switch (number) {
        case 1:
            return zyg_view;
        case 2:
            return flzp.view;
        case 3:
            return cjzp.view;
        case 4:
            return zztq_view;
        default:
            return nullptr;
    }
}
