/*
 * Builds the landscape gift shop's view tree once from the screen size and switches which of its
 * three tabs shows. build makes the panel on the host, its background, the tab buttons, the close
 * mark and a text label, then calls buildTab for each tab and adds the chest to the host. buildTab
 * fills one TabViews slot and sets that tab's list member. Every container and list is pinned to
 * the panel and background views, so those must exist before buildTab runs. select only restyles
 * buttons and hides containers, and it reads all three slots, so it needs build to have finished.
 */
#include "overlays/gift_pack/DiscountGiftLayoutViews.h"

#include <cmath>

#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/LayoutConstraint.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GroupLandseCellTableViewCell.h"
#include "overlays/gift_pack/MZzlbCellLandes.h"
#include "overlays/gift_pack/XglbLandesCell.h"

using oskit::text::Font;
using oskit::ui::Color;
using oskit::ui::ConstraintMaker;
using oskit::ui::Rect;
using oskit::ui::Size;

namespace {

// Indexed by Tab value, so the order here must follow the enum: the tab buttons and the title
// labels both read it by that index.
constexpr const char* kTitles[] = {"限时礼包", "赞助礼包", "限购礼包"};
// What the intro labels say until the tab's first reply.
constexpr const char* kPlaceholders[] = {
    "限时礼包限时礼包限时礼包限时礼包限时礼包限时礼包限时礼",
    "限赞助礼包赞助礼包赞助礼包赞助礼包赞助礼包赞助礼包赞助礼包",
    "限购礼包限购礼包限购礼包限购礼包限购礼包限购礼包限购礼包限购礼包",
};

// Below the sizes of the panel and the background, which keep the screen's height.
constexpr double kTabSizePriority = 250;

Color accent() {
    return Color{110.0 / 255, 217.0 / 255, 1, 1};
}

Color uncheckedTitle() {
    return Color{0.4, 0.6, 0.6, 1};
}

// The sponsorship button's white title reads on any colour drawn: each component stays at or
// below this share of full, so the lightest draw, a mid grey, still gives 5:1.
constexpr double kDarkestShare = 0.42;

double randomComponent() {
    // The modulo gives 0 to 255, so each component lies between 0 (a draw of 0) and 0.42 (a draw
    // of 255); each call makes its own draw.
    return static_cast<double>(oskit::RandomSource::next() % 256) / 255.0 * kDarkestShare;
}

// How far the background picture's border, drawn 14 of its 375 units deep, reaches in from the
// bottom of a background `height` points tall (with two units to spare), in whole points.
double borderDepth(double height) {
    // For a 375-point screen the background is 355 tall: 355 × 16 / 375 ≈ 15.15, rounded up to 16,
    // so the lists stop 5 + 16 = 21 points above its bottom.
    return std::ceil(height * 16 / 375);
}

}  // namespace

DiscountGiftLayoutViews::Offsets DiscountGiftLayoutViews::offsetsFor(double screenWidth) {
    // The test is strict, so a 667-point screen takes the narrow set {20, -50, 0} and a 736-point
    // one the wide set {100, -80, -20}. The wide set pushes the panel 100 in from the left and the
    // background 20 further in from the panel's right.
    return isWide(screenWidth) ? Offsets{100, -80, -20} : Offsets{20, -50, 0};
}

void DiscountGiftLayoutViews::build(oskit::ui::View& host, Size screen) {
    const double W = screen.width;
    const double H = screen.height;
    const Offsets offsets = offsetsFor(W);

    m_rootView = std::make_shared<oskit::ui::View>();
    host.addSubview(m_rootView);
    m_rootView->makeConstraints([&](ConstraintMaker& make) {
        // Four fifths of the screen wide and as tall as it: 533.6 by 375 on a 667 by 375 screen,
        // pinned to both host edges by the chosen offsets.
        make.size().equalTo(Size{W - W / 5, H});
        make.left().equalTo(host.leftAnchor()).offset(offsets.panelLeft);
        make.right().equalTo(host.rightAnchor()).offset(offsets.panelRight);
    });
    m_rootViewImg = std::make_shared<oskit::ui::View>();
    // The background shows the bundle picture, or the fixed fallback colour when the picture is
    // missing.
    GiftBundle::setLayerPicture(*m_rootViewImg, "gm_super_discount_bg", Color{0.98, 0.9, 0.75, 1});
    m_rootView->addSubview(m_rootViewImg);
    m_rootViewImg->makeConstraints([&](ConstraintMaker& make) {
        // It starts 20 points down the panel, which is as tall as the screen: the screen's height
        // less those 20 keeps its bottom border on the screen.
        make.size().equalTo(Size{W - W / 5, H - 20});
        make.left().equalTo(m_rootView->leftAnchor()).offset(80);
        make.right().equalTo(m_rootView->rightAnchor()).offset(offsets.backgroundRight);
        make.top().equalTo(m_rootView->topAnchor()).offset(20);
    });

    // The tops are 65 apart and the buttons 60 tall, which leaves 5 points between them. Button i
    // gets kTitles[i], so its index is the Tab value that select later compares it with.
    const double buttonTops[] = {80, 145, 210};
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<oskit::ui::Button>();
        button->setTitle(kTitles[i]);
        button->setFont(Font::named("Helvetica-Bold", 15));
        m_rootView->addSubview(button);
        button->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{120, 60});
            make.top().equalTo(m_rootView->topAnchor()).offset(buttonTops[i]);
        });
        m_tabButtons[static_cast<std::size_t>(i)] = button;
    }

    // The close mark takes touches so that the handler the shop attaches can receive them. It sits
    // 10 in from the panel's right and 30 down.
    m_close = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture("gm_resource_reward_close"));
    m_close->setUserInteractionEnabled(true);
    m_rootView->addSubview(m_close);
    m_close->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{45, 45});
        make.right().equalTo(m_rootView->rightAnchor()).offset(-10);
        make.top().equalTo(m_rootView->topAnchor()).offset(30);
    });
    m_experience = std::make_shared<oskit::ui::Label>();
    m_experience->setFont(Font::named("Arial", 12));
    m_experience->setTextColor(Color::black());
    // It spans the panel's top, over the close mark: taps go through it, as through any label.
    m_experience->setUserInteractionEnabled(false);
    m_rootView->addSubview(m_experience);
    m_experience->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{W, 12});
        make.left().equalTo(m_rootViewImg->leftAnchor()).offset(30);
        make.top().equalTo(m_rootView->topAnchor()).offset(50);
    });

    // Tab 1's container goes on top.
    for (Tab tab : {kSponsorship, kPurchaseLimited, kTimeLimited}) {
        buildTab(tab, screen);
    }

    // The chest goes on the host, not the panel, so it can sit outside the panel: its right edge
    // is 10 points past the panel's and its bottom is on the host's bottom.
    m_chest = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture("gm_store_box"));
    m_chest->setUserInteractionEnabled(true);
    m_chest->setClipsToBounds(true);
    host.addSubview(m_chest);
    m_chest->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{50, 50});
        make.right().equalTo(m_rootView->rightAnchor()).offset(10);
        make.bottom().equalTo(host.bottomAnchor());
    });
    // This must come after the tab loop, because select reads every container. It leaves the
    // time-limited tab showing and its button checked.
    select(kTimeLimited);
}

void DiscountGiftLayoutViews::buildTab(Tab tab, Size screen) {
    const double W = screen.width;
    const double H = screen.height;
    // The slot is m_tabs at the Tab value, the same index select uses to hide containers.
    TabViews& views = m_tabs[tab];
    views.container = std::make_shared<oskit::ui::View>();
    m_rootViewImg->addSubview(views.container);
    views.container->makeConstraints([&](ConstraintMaker& make) {
        // Its size gives way to the edges and to the panel's own height, which stays the screen's.
        make.size().equalTo(Size{W, H}).priority(kTabSizePriority);
        // Inside the background: 40 in from its left, 60 down from its top, and 40 in from the
        // panel's right edge.
        make.left().equalTo(m_rootViewImg->leftAnchor()).offset(40);
        make.right().equalTo(m_rootView->rightAnchor()).offset(-40);
        make.top().equalTo(m_rootViewImg->topAnchor()).offset(60);
        // The lists end above the background's drawn bottom border, which the picture scales with
        // the panel's height.
        make.bottom().equalTo(m_rootViewImg->bottomAnchor()).offset(-5 - borderDepth(H - 20));
    });

    oskit::ui::View& container = *views.container;
    // The bar is 40 tall. The accent bar runs from 5 to 35 in it, the title from 10 to 30, and the
    // underline from 35 to 37.
    views.titleBar = std::make_shared<oskit::ui::View>();
    container.addSubview(views.titleBar);
    oskit::ui::View& bar = *views.titleBar;
    bar.makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{W, 40});
        make.left().equalTo(container.leftAnchor()).offset(10);
        make.right().equalTo(m_rootView->rightAnchor()).offset(-40);
        make.top().equalTo(container.topAnchor());
    });
    views.accentBar = std::make_shared<oskit::ui::View>();
    views.accentBar->setBackgroundColor(accent());
    bar.addSubview(views.accentBar);
    views.accentBar->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{5, 30});
        make.top().equalTo(bar.topAnchor()).offset(5);
    });
    views.title = std::make_shared<oskit::ui::Label>();
    views.title->setText(kTitles[tab]);
    views.title->setFont(Font::named("Helvetica-Bold", 18));
    views.title->setTextColor(Color::black());
    bar.addSubview(views.title);
    views.title->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{W, 20});
        make.left().equalTo(bar.leftAnchor()).offset(15);
        make.top().equalTo(bar.topAnchor()).offset(10);
    });
    views.underline = std::make_shared<oskit::ui::Label>();
    views.underline->setBackgroundColor(accent());
    bar.addSubview(views.underline);
    views.underline->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{120, 2});
        make.left().equalTo(bar.leftAnchor()).offset(10);
        make.top().equalTo(bar.topAnchor()).offset(35);
    });
    views.intro = std::make_shared<oskit::ui::Label>();
    views.intro->setText(kPlaceholders[tab]);
    views.intro->setFont(Font::system(14));
    views.intro->setTextColor(Color::black());
    // Zero lines lets the intro wrap to as many lines as its text needs. With no height set, its
    // bottom, and so the list's top, moves with the text.
    views.intro->setNumberOfLines(0);
    container.addSubview(views.intro);
    // The accent bar ends 35 points into the bar, so the intro starts at 45. For purchase-limited
    // it hangs from the bar's bottom at 40 and starts at 50.
    oskit::ui::View& above = tab == kPurchaseLimited ? bar : *views.accentBar;
    views.intro->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(bar.leftAnchor()).offset(10);
        make.right().equalTo(bar.rightAnchor()).offset(-10);
        make.top().equalTo(above.bottomAnchor()).offset(10);
    });

    // Each of the three branches sets list, so it is never empty when added. The table or grid
    // also stays in its own member for the accessors.
    std::shared_ptr<oskit::ui::View> list;
    if (tab == kTimeLimited) {
        // The zero frame is replaced by the constraints made below.
        m_xslbTable = std::make_shared<oskit::ui::TableView>(Rect());
        m_xslbTable->registerClass<GroupLandseCellTableViewCell>(
            GroupLandseCellTableViewCell::kReuseIdentifier);
        m_xslbTable->setSeparatorStyle(oskit::ui::TableView::SeparatorStyle::None);
        m_xslbTable->setBackgroundColor(Color::clear());
        m_xslbTable->setTableFooterView(std::make_shared<oskit::ui::View>(Rect()));
        list = m_xslbTable;
    } else if (tab == kSponsorship) {
        oskit::ui::FlowLayout layout;
        layout.scrollDirection = oskit::ui::FlowLayout::Direction::Vertical;
        layout.minimumLineSpacing = 10;
        layout.minimumInteritemSpacing = 0;
        layout.sectionInset = {5, 5, 5, 5};
        m_zzlbGrid = std::make_shared<oskit::ui::CollectionView>(Rect(25, 190, W - 45, H - 340), layout);
        m_zzlbGrid->registerClass<MZzlbCellLandes>(MZzlbCellLandes::kReuseIdentifier);
        m_zzlbGrid->setBackgroundColor(Color::clear());
        m_zzlbGrid->setHidden(true);
        list = m_zzlbGrid;
    } else {
        m_xglbTable = std::make_shared<oskit::ui::TableView>(Rect());
        m_xglbTable->registerClass<XglbLandesCell>(XglbLandesCell::kReuseIdentifier);
        m_xglbTable->setBackgroundColor(Color::clear());
        list = m_xglbTable;
    }
    container.addSubview(list);
    oskit::ui::View& intro = *views.intro;
    // The list fills the space from 5 below the intro down to the container's bottom, 10 above it
    // for the time-limited table and 5 for the others. It sits 10 in from the bar's left and 15 in
    // from its right.
    list->makeConstraints([&](ConstraintMaker& make) {
        make.left().equalTo(bar.leftAnchor()).offset(10);
        make.right().equalTo(bar.rightAnchor()).offset(-15);
        make.top().equalTo(intro.bottomAnchor()).offset(5);
        make.bottom().equalTo(container.bottomAnchor()).offset(tab == kTimeLimited ? -10 : -5);
    });

    if (tab == kSponsorship) {
        m_zzlbButton = std::make_shared<oskit::ui::Button>();
        m_zzlbButton->setTitle("购买领取");
        m_zzlbButton->setFont(Font::system(13));
        m_zzlbButton->setTitleColor(Color::white());
        m_zzlbButton->setCornerRadius(10);
        // A new colour every time the shop is built.
        const double red = randomComponent();
        const double green = randomComponent();
        const double blue = randomComponent();
        m_zzlbButton->setBackgroundColor(Color{red, green, blue, 1});
        bar.addSubview(m_zzlbButton);
        // It goes in the title bar, 80 by 30, 10 in from the bar's right edge.
        m_zzlbButton->makeConstraints([&](ConstraintMaker& make) {
            make.size().equalTo(Size{80, 30});
            make.right().equalTo(bar.rightAnchor()).offset(-10);
        });
    }
}

// For example, select(kSponsorship) checks button 1 and shows container 1, while buttons 0 and 2
// get the unchecked picture and grey title and their containers hide. Each call sets all three
// buttons and containers, so it can be called again in any order.
void DiscountGiftLayoutViews::select(Tab tab) {
    for (int i = 0; i < 3; ++i) {
        const bool chosen = i == tab;
        oskit::ui::Button& button = *m_tabButtons[static_cast<std::size_t>(i)];
        button.setBackgroundImage(GiftBundle::picture(chosen ? "gm_super_discount_common_button_checked"
                                                             : "gm_super_discount_common_button_unchecked"));
        button.setTitleColor(chosen ? Color::black() : uncheckedTitle());
        m_tabs[static_cast<std::size_t>(i)].container->setHidden(!chosen);
    }
}
