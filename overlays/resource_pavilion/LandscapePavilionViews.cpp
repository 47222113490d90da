/*
 * Builds the landscape resource pavilion into a given view: a panel with four tab buttons, a
 * resource tab, two lottery wheels and a privileges table. Each view is a shared_ptr member of the
 * struct that build returns, and every position is set by constraints computed from the main
 * screen's size at build time. buildFrame must run first, because the later builders add into the
 * tab views it creates. showTab(n), with n from 1 to 4, shows the matching tab and restyles its
 * button.
 */
#include "overlays/resource_pavilion/LandscapePavilionViews.h"

#include <algorithm>
#include <cmath>

#include "oskit/foundation/Log.h"
#include "oskit/ui/LayoutConstraint.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::Color;
using oskit::ui::ConstraintMaker;
using oskit::ui::Size;

namespace {

// Titles in the order of the buttons and of the tab numbers 1 to 4 that showTab takes.
const char* kTabTitles[] = {"资源阁", "福利转盘", "超级转盘", "赞助特权"};
constexpr const char* kActiveTab = "gm_resource_page_button_unselected";
constexpr const char* kOtherTab = "gm_resource_page_button_selected";

Color brown() {
    return UIColorAddition::colorWithRed(132, 53, 21);
}
Color greyGreen() {
    return UIColorAddition::colorWithRed(102, 153, 153);
}
Color red() {
    return Color{1, 0, 0, 1};
}
// Every label and button here uses this bold face.
oskit::ui::Font bold(double size) {
    return oskit::ui::Font::named("Helvetica-Bold", size);
}

// A label with no frame; the constraints below place it.
std::shared_ptr<oskit::ui::Label> label(double size, const Color& colour,
                                        oskit::ui::TextAlignment alignment = oskit::ui::TextAlignment::Left) {
    auto l = std::make_shared<oskit::ui::Label>();
    l->setFont(bold(size));
    l->setTextColor(colour);
    l->setTextAlignment(alignment);
    return l;
}

// A picture through the image cache; a missing one leaves the view empty.
std::shared_ptr<oskit::ui::ImageView> picture(const char* name) {
    return std::make_shared<oskit::ui::ImageView>(GiftBundle::picture(name));
}

// A picture drawn at any size with corners of `corner` points that keep their shape.
void stretchable(oskit::ui::ImageView& view, double corner) {
    // With no picture loaded there is nothing to stretch, so the view is left as it is.
    if (view.image()) {
        view.setImage(view.image()->resizableImage({corner, corner, corner, corner}));
    }
}

// A brown-titled button on the button picture.
std::shared_ptr<oskit::ui::Button> plateButton(const char* title) {
    auto b = std::make_shared<oskit::ui::Button>();
    b->setTitle(title);
    b->setFont(bold(12));
    b->setBackgroundImage(GiftBundle::picture("gm_resource_button_bg"));
    b->setTitleColor(brown());
    return b;
}

// The panel is as tall as the screen (its top on the screen's); its background starts 20 points
// down it, and the tab views 90 points down the background and 15 above the panel's bottom.
constexpr double kBackgroundTop = 20;
constexpr double kTabTop = 90;
constexpr double kTabBottomInset = 15;

// For example, a 375-point-tall screen gives 375 - 20 - 90 - 15 = 250: the height the tab views
// get from their top and bottom edges.
double tabHeight(double screenHeight) {
    return screenHeight - kBackgroundTop - kTabTop - kTabBottomInset;
}

}  // namespace

// The screen height is read once and used for both wheels; the second wheel passes true to get the
// super lottery's pictures and sizes.
LandscapePavilionViews LandscapePavilionViews::build(oskit::ui::View& into) {
    LandscapePavilionViews v;
    v.buildFrame(into);
    v.buildResources();
    const double screenHeight = oskit::ui::Screen::main().size().height;
    v.flzp = buildWheel(v.rootFlzpView, false, screenHeight);
    v.cjzp = buildWheel(v.rootCjzpView, true, screenHeight);
    v.buildPrivileges();
    return v;
}

// Any number outside 1 to 4 hides all four tabs and styles every button as inactive; the red count
// label shows only on tab 1.
void LandscapePavilionViews::showTab(int number) const {
    const std::shared_ptr<oskit::ui::Button> buttons[] = {ZygBtn, FlzpBtn, CjzpBtn, ZztqpBtn};
    const std::shared_ptr<oskit::ui::View> tabs[] = {rootZygView, rootFlzpView, rootCjzpView, rootZztqView};
    for (int i = 0; i < 4; ++i) {
        const bool active = i + 1 == number;
        // The active tab carries the picture named "unselected".
        buttons[i]->setBackgroundImage(GiftBundle::picture(active ? kActiveTab : kOtherTab));
        buttons[i]->setTitleColor(active ? Color::black() : greyGreen());
        tabs[i]->setHidden(!active);
    }
    title_zyg_zp_num->setHidden(number != 1);
}

// Every view is created and added to the panel before any constraint is made, because the
// constraints tie the views to one another's anchors.
void LandscapePavilionViews::buildFrame(oskit::ui::View& into) {
    const Size screen = oskit::ui::Screen::main().size();
    const double W = screen.width;
    const double H = screen.height;

    rootView = std::make_shared<oskit::ui::View>();
    rootViewImg = std::make_shared<oskit::ui::View>();
    rootColse = picture("gm_resource_reward_close");
    ZygBtn = std::make_shared<oskit::ui::Button>();
    FlzpBtn = std::make_shared<oskit::ui::Button>();
    CjzpBtn = std::make_shared<oskit::ui::Button>();
    ZztqpBtn = std::make_shared<oskit::ui::Button>();
    rootZygView = std::make_shared<oskit::ui::View>();
    rootFlzpView = std::make_shared<oskit::ui::View>();
    rootCjzpView = std::make_shared<oskit::ui::View>();
    rootZztqView = std::make_shared<oskit::ui::View>();
    title_vip_jy = label(12, Color::black());
    title_zyg_zp_num = label(12, red());
    oskit::nsLogDebug("ziyuange");

    GiftBundle::setLayerPicture(*rootViewImg, "gm_resource_bg", UIColorAddition::colorWithRed(250, 230, 190));
    rootView->addSubview(rootViewImg);
    into.addSubview(rootView);
    for (const auto& view : std::initializer_list<std::shared_ptr<oskit::ui::View>>{
             rootColse, ZygBtn, FlzpBtn, CjzpBtn, ZztqpBtn, rootZygView, rootFlzpView, rootCjzpView,
             rootZztqView, title_zyg_zp_num, title_vip_jy}) {
        rootView->addSubview(view);
    }

    // Where a size and two edges fix one dimension, the edges win: the size gives way.
    constexpr double kGivesWay = oskit::ui::LayoutPriority::High;
    // On a screen wider than 667 points the panel is inset 100 on the left and 80 on the right,
    // and otherwise 20 and 50. An 812-point screen gives a panel 632 wide, which overrides its
    // size of about 541.
    rootView->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(W - W / 3).priority(kGivesWay);
        make.height().equalTo(H);
        const bool wide = W > 667;
        make.left().equalTo(into.leftAnchor()).offset(wide ? 100 : 20);
        make.right().equalTo(into.rightAnchor()).offset(wide ? -80 : -50);
    });
    // The background starts 10 points into the panel and reaches its right edge: 622 wide on an
    // 812-point screen.
    rootViewImg->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(W - W / 3).priority(kGivesWay);
        // The screen's height less its start down the panel keeps its bottom border on the screen.
        make.height().equalTo(H - kBackgroundTop);
        make.left().equalTo(rootView->leftAnchor()).offset(10);
        make.right().equalTo(rootView->rightAnchor());
        make.top().equalTo(rootView->topAnchor()).offset(kBackgroundTop);
    });
    // The close mark is a 45-point square, 30 points in from the panel's top and right.
    rootColse->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{45, 45});
        make.right().equalTo(rootView->rightAnchor()).offset(-30);
        make.top().equalTo(rootView->topAnchor()).offset(30);
    });
    const std::shared_ptr<oskit::ui::Button> buttons[] = {ZygBtn, FlzpBtn, CjzpBtn, ZztqpBtn};
    // The buttons stack 60 points apart, from 90 to 270 down the panel, leaving 5 points between
    // the 55-point buttons.
    for (int i = 0; i < 4; ++i) {
        buttons[i]->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{120, 55});
            make.top().equalTo(rootView->topAnchor()).offset(90 + 60 * i);
        });
        buttons[i]->setTitle(kTabTitles[i]);
        buttons[i]->setFont(bold(15));
    }
    // Starts 10 points left of the first button's right edge and ends 5 points above its top.
    title_vip_jy->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(rootView->widthAnchor());
        make.height().equalTo(15);
        make.left().equalTo(ZygBtn->rightAnchor()).offset(-10);
        make.bottom().equalTo(ZygBtn->topAnchor()).offset(-5);
    });
    title_zyg_zp_num->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(rootView->widthAnchor());
        make.height().equalTo(15);
        // Beside the first tab button and clear of it (3 points inside it, it would lie over its
        // edge).
        make.left().equalTo(ZygBtn->rightAnchor()).offset(3);
        make.top().equalTo(title_vip_jy->bottomAnchor()).offset(10);
    });
    // Each tab starts 120 points into the panel and ends 85 from its right, so on an 812-point
    // screen it is 427 wide. Its height is tabHeight(H), and anything larger inside it is clipped.
    for (const auto& tab : {rootZygView, rootFlzpView, rootCjzpView, rootZztqView}) {
        tab->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{W, H}).priority(kGivesWay);
            make.left().equalTo(rootViewImg->leftAnchor()).offset(110);
            make.right().equalTo(rootView->rightAnchor()).offset(-85);
            make.top().equalTo(rootViewImg->topAnchor()).offset(kTabTop);
            make.bottom().equalTo(rootView->bottomAnchor()).offset(-kTabBottomInset);
        });
        tab->setClipsToBounds(true);
    }
    // Shows the resource tab at first.
    showTab(1);
    rootColse->setUserInteractionEnabled(true);
}

// Splits the resource tab into a 200-point left column, holding the goods grid and the buy button,
// and a right column from there to the tab's edge with the goods details.
void LandscapePavilionViews::buildResources() {
    const Size screen = oskit::ui::Screen::main().size();
    ZygleftView = std::make_shared<oskit::ui::View>();
    ZygrightView = std::make_shared<oskit::ui::View>();
    ZygBtnPay = plateButton("购买");
    zyg_info_title = label(14, brown(), oskit::ui::TextAlignment::Center);
    zyg_info_img = std::make_shared<oskit::ui::ImageView>();
    // Its edges make it wider than its 65 points: the goods picture keeps its shape inside.
    zyg_info_img->setContentMode(oskit::ui::ContentMode::ScaleAspectFit);
    zyg_info_mrlq = label(14, red(), oskit::ui::TextAlignment::Center);
    zyg_info_ljlq = label(14, red(), oskit::ui::TextAlignment::Center);
    zyg_info_ljlq_info = label(10, brown());
    zyg_info_mrlq_info = label(10, brown());
    zyg_info_ljlq->setText("立即领取");
    zyg_info_mrlq->setText("每日领取");
    zyg_info_mrlq_info->setNumberOfLines(0);
    GiftBundle::setLayerPicture(*rootZygView, "gm_resource_cjzp_bg", Color::clear());

    // The grid uses 95-point square items, 5 points between lines and 5-point insets all round.
    oskit::ui::FlowLayout layout;
    layout.minimumLineSpacing = 5;
    layout.minimumInteritemSpacing = 0;
    layout.sectionInset = {5, 5, 5, 5};
    layout.itemSize = {95, 95};

    rootZygView->addSubview(ZygleftView);
    rootZygView->addSubview(ZygrightView);
    ZygleftView->addSubview(ZygBtnPay);
    for (const auto& view : std::initializer_list<std::shared_ptr<oskit::ui::View>>{
             zyg_info_title, zyg_info_img, zyg_info_mrlq, zyg_info_ljlq, zyg_info_ljlq_info,
             zyg_info_mrlq_info}) {
        ZygrightView->addSubview(view);
    }
    // The frame is only a starting value; the constraints below set the grid's width, height and
    // left edge.
    ZygrightCollection = std::make_shared<oskit::ui::CollectionView>(
        oskit::ui::Rect(25, 190, screen.width - 45, screen.height - 340), layout);
    ZygrightCollection->setBackgroundColor(Color::clear());
    ZygleftView->addSubview(ZygrightCollection);

    ZygleftView->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(200);
        make.height().equalTo(rootZygView->heightAnchor());
        make.left().equalTo(rootZygView->leftAnchor());
    });
    ZygrightView->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(ZygleftView->rightAnchor());
        make.right().equalTo(rootZygView->rightAnchor());
        make.top().equalTo(rootZygView->topAnchor());
        make.bottom().equalTo(rootZygView->bottomAnchor());
    });
    // The grid stops 40 points short of the tab's height, leaving room for the 35-point buy button
    // 5 points above the bottom.
    ZygrightCollection->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(200);
        make.height().equalTo(rootZygView->heightAnchor()).offset(-40);
        make.left().equalTo(rootZygView->leftAnchor());
    });
    // The button's 5-point insets win over its width: it is 190 wide in the 200-point column.
    ZygBtnPay->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(200).priority(oskit::ui::LayoutPriority::High);
        make.height().equalTo(35);
        make.left().equalTo(ZygleftView->leftAnchor()).offset(5);
        make.right().equalTo(ZygleftView->rightAnchor()).offset(-5);
        make.bottom().equalTo(ZygleftView->bottomAnchor()).offset(-5);
    });
    oskit::ui::View& right = *ZygrightView;
    // Places a one-line view: a fixed height, insets from the right column's two sides, and a gap
    // below a given anchor.
    auto line = [&](oskit::ui::View& view, double left, double rightInset, const oskit::ui::LayoutAnchor& top,
                    double offset, double height) {
        view.makeConstraints([&](ConstraintMaker& make) {
            make.height().equalTo(height);
            make.left().equalTo(right.leftAnchor()).offset(left);
            make.right().equalTo(right.rightAnchor()).offset(-rightInset);
            make.top().equalTo(top).offset(offset);
        });
    };
    // The details title sits 16 points down the right column, 60 in from its left and 40 from its
    // right.
    line(*zyg_info_title, 60, 40, right.topAnchor(), 16, 15);
    zyg_info_img->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(65).priority(oskit::ui::LayoutPriority::High);
        make.height().equalTo(45);
        make.left().equalTo(right.leftAnchor()).offset(70);
        make.right().equalTo(right.rightAnchor()).offset(-50);
        // 36 below the title's top, which leaves 21 points under the 15-point title.
        make.top().equalTo(zyg_info_title->topAnchor()).offset(36);
    });
    // The rows chain down from the picture: "立即领取" 40 below it, its note 2 below that, "每日领取" 5
    // lower, and its 40-point note, which may wrap onto several lines, 2 below that.
    line(*zyg_info_ljlq, 0, 40, zyg_info_img->bottomAnchor(), 40, 15);
    line(*zyg_info_ljlq_info, 27, 20, zyg_info_ljlq->bottomAnchor(), 2, 15);
    line(*zyg_info_mrlq, 0, 40, zyg_info_ljlq_info->bottomAnchor(), 5, 15);
    line(*zyg_info_mrlq_info, 27, 10, zyg_info_mrlq->bottomAnchor(), 2, 40);
    GiftBundle::setLayerPicture(*ZygrightView, "port_gm_resource_zyg_item_bg", Color::clear());
    oskit::nsLogDebug("%i----", static_cast<int>(rootZygView->frame().size.width));
}

// The privileges table fills its tab; its data source is not set here.
void LandscapePavilionViews::buildPrivileges() {
    zztq_tableview = std::make_shared<oskit::ui::TableView>();
    zztq_tableview->setSeparatorStyle(oskit::ui::TableView::SeparatorStyle::None);
    zztq_tableview->setTableFooterView(std::make_shared<oskit::ui::View>(oskit::ui::Rect()));
    zztq_tableview->setBackgroundColor(Color::clear());
    rootZztqView->addSubview(zztq_tableview);
    zztq_tableview->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(rootZztqView->widthAnchor());
        make.height().equalTo(rootZztqView->heightAnchor());
    });
}

// `super` picks the super lottery's background picture and its 250-point size limit, against the
// other wheel's 280.
LandscapeWheelViews LandscapePavilionViews::buildWheel(const std::shared_ptr<oskit::ui::View>& tab,
                                                       bool super, double screenHeight) {
    LandscapeWheelViews w;
    w.tab = tab;
    GiftBundle::setLayerPicture(*tab, "gm_resource_cjzp_bg", Color::clear());
    w.zp_bg = picture(super ? "gm_resource_super_lottery_bg" : "gm_resource_lottery_bg");
    w.bs_d = picture("zp_flzpd");
    // Without a pointer and a hub a spin shows no result: the portrait wheel's pictures.
    w.zsz_img = picture("gm_resource_pointer");
    w.zxyt_bg = picture("gm_resource_lottery_center_bg2");
    w.zxyt_xiao_bg = picture("gm06");
    w.gz = picture("wenhao");
    if (!w.gz->image()) {
        // Without its picture the mark is a plain disc with its sign.
        w.gz->setBackgroundColor(UIColorAddition::colorWithRed(250, 214, 110));
        w.gz->setCornerRadius(15);
        auto sign = label(18, brown(), oskit::ui::TextAlignment::Center);
        sign->setText("?");
        sign->setFrame(oskit::ui::Rect(0, 0, 30, 30));
        w.gz->addSubview(sign);
    }
    w.ysbj_img = picture("gm_resource_key_bg");
    stretchable(*w.ysbj_img, 17);
    w.ysbj_key = picture("gm_resource_key");
    w.ysbj_key_num_label = label(15, brown(), oskit::ui::TextAlignment::Center);
    w.ysbj_key_num_label->setText("0");
    // The winners box reaches 20 points under the key box and 34 over the wheel's rim, in front of
    // both: its picture keeps to the part of the box that covers neither.
    w.botome_xx_bj = std::make_shared<oskit::ui::ImageView>();
    w.botome_xx_bg = picture("gm_resource_item_bg");
    stretchable(*w.botome_xx_bg, 12);
    w.w_lc = plateButton("五连抽");
    w.d_lc = plateButton("单抽");
    // The winners read at the portrait wheel's size: 8 points is too small to read.
    w.hjxx_label = label(10, brown());
    w.hjxx_label->setLineBreakMode(oskit::ui::LineBreak::WordWrap);
    w.hjxx_label->setNumberOfLines(0);

    for (const auto& view : std::initializer_list<std::shared_ptr<oskit::ui::View>>{
             w.zp_bg, w.bs_d, w.zsz_img, w.zxyt_bg, w.zxyt_xiao_bg, w.gz, w.ysbj_img, w.botome_xx_bj, w.w_lc,
             w.d_lc}) {
        tab->addSubview(view);
    }
    w.ysbj_img->addSubview(w.ysbj_key);
    w.ysbj_img->addSubview(w.ysbj_key_num_label);
    w.botome_xx_bj->addSubview(w.botome_xx_bg);
    w.botome_xx_bj->addSubview(w.hjxx_label);

    // The tab clips: a wheel as large as the tab is tall, at its top-left corner, shows whole; the
    // disc turns about the background's centre, under the pointer and the hub.
    const double side = std::min(super ? 250.0 : 280.0, tabHeight(screenHeight));
    const double disc = side * (super ? 1.0 : 270.0 / 280.0);
    w.zp_bg->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{side, side});
        make.left().equalTo(tab->leftAnchor());
        make.top().equalTo(tab->topAnchor());
    });
    w.bs_d->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{disc, disc});
        make.center().equalTo(*w.zp_bg);
    });
    // The hub and the pointer in the portrait wheel's proportions (a 300-point wheel: a 70-point
    // centre disc, a 30-point cap, a 30 x 70 pointer whose tip stands 55 points above the centre).
    const double unit = side / 300;
    w.zxyt_bg->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{70 * unit, 70 * unit});
        make.center().equalTo(*w.zp_bg);
    });
    w.zsz_img->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{30 * unit, 70 * unit});
        make.centerX().equalTo(w.zp_bg->centerXAnchor());
        make.top().equalTo(w.zp_bg->centerYAnchor()).offset(-55 * unit);
    });
    w.zxyt_xiao_bg->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{30 * unit, 30 * unit});
        make.center().equalTo(*w.zp_bg);
    });
    // The help mark gets only a 30-point size here, the same as its fallback sign's frame.
    w.gz->makeConstraints([&](ConstraintMaker& make) { make.size().equalTo(Size{30, 30}); });
    // The key box overlaps the wheel's right edge by 24 points and runs to 4 from the tab's right,
    // 40 tall and 4 below the tab's top.
    w.ysbj_img->makeConstraints([&](ConstraintMaker& make) {
        make.height().equalTo(40);
        make.left().equalTo(w.zp_bg->rightAnchor()).offset(-24);
        make.right().equalTo(tab->rightAnchor()).offset(-4);
        make.top().equalTo(tab->topAnchor()).offset(4);
    });
    w.ysbj_key->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{30, 30});
        make.left().equalTo(w.ysbj_img->leftAnchor()).offset(10);
        make.top().equalTo(w.ysbj_img->topAnchor()).offset(5);
    });
    // Its top, 15 points down the tab, puts the 15-point count about halfway down the key box,
    // which spans 4 to 44.
    w.ysbj_key_num_label->makeConstraints([&](ConstraintMaker& make) {
        make.height().equalTo(15);
        make.left().equalTo(w.ysbj_key->rightAnchor()).offset(5);
        make.right().equalTo(tab->rightAnchor()).offset(-4);
        make.top().equalTo(tab->topAnchor()).offset(15);
    });
    w.botome_xx_bj->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(w.zp_bg->rightAnchor()).offset(-34);
        // Its right edge lies 10 points past the tab's edge, where the tab's clipping cuts it off.
        make.right().equalTo(tab->rightAnchor()).offset(10);
        make.top().equalTo(w.ysbj_img->bottomAnchor()).offset(-20);
        make.bottom().equalTo(w.d_lc->topAnchor()).offset(2);
    });
    // The key icon ends 40 points into the key box, so both buttons start 10 in from the box's
    // left. The five-draw button sits 2 above the tab's bottom and the single draw 2 above it.
    for (const auto& button : {w.d_lc, w.w_lc}) {
        button->makeConstraints([&](ConstraintMaker& make) {
            make.height().equalTo(40);
            make.left().equalTo(w.ysbj_key->rightAnchor()).offset(-30);
            make.right().equalTo(tab->rightAnchor()).offset(-4);
            if (button == w.d_lc) {
                make.bottom().equalTo(w.w_lc->topAnchor()).offset(-2);
            } else {
                make.bottom().equalTo(tab->bottomAnchor()).offset(-2);
            }
        });
    }
    // Below the key box, from the draw buttons' left edge to the key box's right one, just above
    // the single draw.
    w.botome_xx_bg->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(w.d_lc->leftAnchor());
        make.right().equalTo(w.ysbj_img->rightAnchor());
        make.top().equalTo(w.ysbj_img->bottomAnchor());
        make.bottom().equalTo(w.d_lc->topAnchor()).offset(-2);
    });
    // Inside the box's picture with a margin, so no line touches its border.
    w.hjxx_label->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(w.botome_xx_bg->leftAnchor()).offset(10);
        make.right().equalTo(w.botome_xx_bg->rightAnchor()).offset(-10);
        make.top().equalTo(w.botome_xx_bg->topAnchor()).offset(8);
        make.bottom().equalTo(w.botome_xx_bg->bottomAnchor()).offset(-8);
    });
    // Lets the help mark take taps.
    w.gz->setUserInteractionEnabled(true);
    return w;
}
