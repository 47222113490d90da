// The shop's views: its one build step (every view at the frames of the screen's layout set,
// stacked in its fixed order), the chest's look and the alert. The controller wires the taps to its
// handlers after the build, so nothing here calls into the controller's own code.

#include "oskit/foundation/Log.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftShopFrames.h"
#include "overlays/gift_pack/UIColorAddition.h"
#include "overlays/gift_pack/WxscCell.h"
#include "overlays/gift_pack/ZzlbCell.h"

using oskit::ui::Color;
using oskit::ui::Rect;

namespace {

// The shop's brown is used for tab titles, the buy button's title and the counter. At 0.8 alpha it
// is also the close image's fallback.
const Color kBrown = UIColorAddition::colorWithRed(132, 53, 21);

// An image view of the bundle's picture; without it the view shows `fallback`, so its place shows.
std::shared_ptr<oskit::ui::ImageView> pictureView(const char* name, Rect frame, const Color& fallback) {
    auto view = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture(name));
    view->setFrame(frame);
    // The fallback colour applies only when the bundle has no such picture; a view that finds its
    // picture keeps its default background.
    if (!view->image()) {
        view->setBackgroundColor(fallback);
    }
    return view;
}

}  // namespace

void DiscountGiftBag::addlabel() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    const double W = screen.width;
    const double H = screen.height;
    oskit::ui::FlowLayout layout;
    layout.scrollDirection = oskit::ui::FlowLayout::Direction::Vertical;
    layout.minimumLineSpacing = 10;
    layout.minimumInteritemSpacing = 3;
    layout.sectionInset = {5, 5, 5, 5};
    // Two columns per row: on a 390-point screen each item is (390 − 65) / 2 = 162.5 wide. Two
    // items plus the 5 + 5 insets and the 3-point spacing need 338 points of the grid's width.
    layout.itemSize = {(W - 65) / 2, 150};

    // The shop opens on tab 1; the getXshdData call in viewDidLoad requests that tab.
    m_tab = 1;
    m_image = GiftBundle::picture("port_gm_store_bg");
    m_imagetow = GiftBundle::picture("port_gm_store_bg2");
    // Every frame comes from one layout set chosen from the screen size. The optional marker text
    // is logged either before or after the views are created, as its beforeSet says.
    const GiftShopFrames f = GiftShopFrames::forScreen(W, H);
    const std::optional<GiftShopFrames::Marker> marker = GiftShopFrames::marker(H);
    if (marker && marker->beforeSet) {
        oskit::nsLogDebug("%s", marker->text);
    }
    oskit::nsLogDebug("gift shop: %.0f points high, layout set %.0f", H, f.set);

    m_containerView = std::make_shared<oskit::ui::StackView>();
    m_containerView->setFrame(f.containerView);
    m_title = std::make_shared<oskit::ui::Label>();
    m_title->setFrame(f.zklb_title_label);
    m_title->setFont(oskit::text::Font::system(f.titleFontSize));
    m_background = std::make_shared<oskit::ui::View>();
    m_background->setFrame(f.zklb_xglb_bj);
    m_chest = pictureView("gm_store_box", f.mGiftRig, Color::clear());
    m_table = std::make_shared<oskit::ui::TableView>(f.mTableview);
    m_intro = std::make_shared<oskit::ui::Label>();
    m_intro->setFrame(f.xslb_info_label);
    // The intro's full width is saved so that showTab can restore it after narrowing the intro
    // beside the counter box.
    m_introWidth = f.xslb_info_label.size.width;
    m_grid = std::make_shared<oskit::ui::CollectionView>(f.mCollectionView, layout);
    m_counter = std::make_shared<oskit::ui::View>();
    m_counter->setFrame(f.wxsc_rig_view);
    // The counter's parts use fixed frames inside the counter view. The logo sits at the left, the
    // 108-point field starts at x 12, the "+" at x 95 overlaps the field's right end, and the
    // count label spans 120 points on top of them all.
    m_counterLogo = pictureView("gm_store_wxsc_add_logo", {0, 0, 35, 35}, Color::clear());
    m_counterBackground = pictureView("gm_super_discount_dropdown_chose", {12, 1, 108, 30}, Color::white());
    m_counterAdd = pictureView("gm_store_wxsc_add", {95, 0, 35, 35}, Color::clear());
    m_counterText = std::make_shared<oskit::ui::Label>();
    m_counterText->setFrame({7, 0, 120, 35});
    m_countdownDigit = pictureView("gm_store_wxsc_0", f.djs_img, Color::clear());
    m_countdownBadge = pictureView("gm_store_wxsc_lj_logo", f.djs_bj_img, Color::clear());
    m_track = std::make_shared<oskit::ui::View>();
    m_track->setFrame(f.progress_bj_view);
    m_buy = std::make_shared<oskit::ui::Button>();
    m_buy->setFrame(f.zzlb_btn_pay);
    m_progress = std::make_shared<HWProgressView>(f.progressView);
    if (marker && !marker->beforeSet) {
        oskit::nsLogDebug("%s", marker->text);
    }

    m_progress->setProgerStokeWidth(1);
    m_progress->setProgerssBackgroundColor(Color::clear());
    m_progress->setProgerssColor(UIColorAddition::colorWithRed(248, 213, 96));
    m_progress->setProgerssStokeBackgroundColor(Color::clear());

    // The close image is added first, so any later view that overlaps its frame lies above it and
    // takes its touches.
    m_close = pictureView("port_gm_resource_back", f.zklb_back_Image, kBrown.withAlpha(0.8));
    view().addSubview(m_close);

    m_counterText->setFont(oskit::text::Font::named("Helvetica-Bold", 20));
    m_counterText->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_counterText->setTextColor(kBrown);
    m_counterText->setText("0");
    // The count lies over the "+": touches go through it.
    m_counterText->setUserInteractionEnabled(false);

    m_table->registerClass<GroupCell>(GroupCell::kReuseIdentifier);
    m_table->registerClass<XglbCellTableViewCell>(XglbCellTableViewCell::kReuseIdentifier);
    m_table->setSeparatorStyle(oskit::ui::TableView::SeparatorStyle::None);
    m_table->setTableFooterView(std::make_shared<oskit::ui::View>());
    m_table->setBackgroundColor(Color::clear());

    // The chest, the close image and the "+" need interaction enabled because wireTaps puts its
    // tap recognizers on them.
    m_chest->setUserInteractionEnabled(true);
    m_chest->setClipsToBounds(true);

    m_containerView->setAxis(oskit::ui::StackView::Axis::Horizontal);
    m_containerView->setDistribution(oskit::ui::StackView::Distribution::FillEqually);
    m_containerView->setSpacing(10);
    m_containerView->setAlignment(oskit::ui::StackView::Alignment::Fill);
    view().addSubview(m_containerView);
    // The tab bar is built after the container joins the view; each tab starts W/4 wide, and the
    // stack view's equal distribution decides the final widths.
    buildTabBar(W);

    // The track shows a translucent gray when its picture is missing.
    GiftBundle::setLayerPicture(*m_track, "gm_store_wxsc_progress_bg", Color::gray(0.2, 0.6));

    if (m_image) {
        m_background->setContents(m_image);
    }
    m_background->addSubview(m_title);
    m_title->setTextColor(Color::black());
    m_title->setNumberOfLines(0);
    m_background->setBackgroundColor(Color::white().withAlpha(0.1));
    if (!m_image) {
        // Without the bundle's picture the content area is a light card, so the texts stay legible.
        m_background->setBackgroundColor(UIColorAddition::colorWithRed(253, 241, 214));
    }
    oskit::nsLogDebug("kd= %i", static_cast<int>(W));

    m_close->setUserInteractionEnabled(true);
    m_counterAdd->setUserInteractionEnabled(true);

    // Stacking order from here on: background, chest, grid, table, buy, counter, intro, then the
    // countdown badge, digit, track and progress.
    view().addSubview(m_background);
    view().addSubview(m_chest);
    view().addSubview(m_grid);
    // The grid starts hidden because the opening tab 1 is a list.
    m_grid->setHidden(true);
    view().addSubview(m_table);
    m_intro->setFont(oskit::text::Font::system(14));
    m_intro->setNumberOfLines(0);
    // The intro lies over the chances counter: touches go through to its "+".
    m_intro->setUserInteractionEnabled(false);
    m_intro->setTextColor(Color::black());
    m_table->setDelegate(this);
    m_table->setDataSource(this);
    m_grid->setDelegate(this);
    m_grid->setDataSource(this);
    m_grid->registerClass<ZzlbCell>(ZzlbCell::kReuseIdentifier);
    m_grid->registerClass<WxscCell>(WxscCell::kReuseIdentifier);
    m_counter->addSubview(m_counterBackground);
    m_counter->addSubview(m_counterLogo);
    m_counter->addSubview(m_counterAdd);
    m_counter->addSubview(m_counterText);

    m_buy->setTitle("购买");
    m_buy->setFont(oskit::text::Font::named("Helvetica-Bold", 12));
    // Without the bundle's button picture, the buy button becomes a rounded yellow block so it
    // still stands out.
    if (oskit::ui::ImagePtr background = GiftBundle::picture("gm_resource_button_bg")) {
        m_buy->setBackgroundImage(background);
    } else {
        m_buy->setBackgroundColor(UIColorAddition::colorWithRed(248, 213, 96));
        m_buy->setCornerRadius(6);
    }
    m_buy->setTitleColor(kBrown);
    // The buy button and the counter stay hidden until showTab selects tab 2 or tab 4.
    m_buy->setHidden(true);
    view().addSubview(m_buy);
    view().addSubview(m_counter);
    view().addSubview(m_intro);
    m_counter->setHidden(true);

    view().addSubview(m_countdownBadge);
    view().addSubview(m_countdownDigit);
    view().addSubview(m_track);
    view().addSubview(m_progress);
    // The countdown and progress views all start hidden; showTab later shows only the track and
    // the bar, and only on tab 4.
    m_countdownDigit->setHidden(true);
    m_countdownBadge->setHidden(true);
    m_progress->setHidden(true);
    m_track->setHidden(true);
}

void DiscountGiftBag::buildTabBar(double W) {
    const struct {
        const char* title;
        const char* normal;
        const char* selected;
    } tabs[] = {
        // Tab 1's two pictures are the other way round: it looks current while not selected.
        {"限时礼包", "port_gm_store_common_button_checked", "port_gm_super_discount_common_button_unchecked"},
        {"赞助礼包", "port_gm_super_discount_common_button_unchecked", "port_gm_store_common_button_checked"},
        {"限购礼包", "port_gm_super_discount_common_button_unchecked", "port_gm_store_common_button_checked"},
        {"无限刷充", "port_gm_super_discount_common_button_unchecked", "port_gm_store_common_button_checked"},
    };
    for (std::size_t index = 0; index < m_tabs.size(); ++index) {
        Tab& tab = m_tabs[index];
        tab.view = std::make_shared<oskit::ui::View>();
        // Example: on a 390-point screen each tab view is 97.5 wide, its button 87.5 and its red
        // dot starts at x 72.5.
        tab.view->setFrame({0, 0, W / 4, 50});
        tab.button = std::make_shared<oskit::ui::Button>();
        tab.button->setFrame({0, 0, W / 4 - 10, 50});
        tab.button->setTitle(tabs[index].title);
        tab.button->setFont(oskit::text::Font::named("Helvetica-Bold", 14));
        tab.button->setTitleColor(kBrown);
        tab.button->setContentEdgeInsets({10, 0, 0, 0});
        const oskit::ui::ImagePtr normal = GiftBundle::picture(tabs[index].normal);
        const oskit::ui::ImagePtr selected = GiftBundle::picture(tabs[index].selected);
        // Both pictures are needed. If either is missing, the button gets no background image and
        // shows only its title.
        if (normal && selected) {
            tab.button->setBackgroundImage(normal);
            tab.button->setBackgroundImage(selected, oskit::ui::Selected);
        }
        tab.dot = pictureView("gm_store_red_point", {W / 4 - 25, 10, 15, 15}, Color::hex(0xE53935));
        tab.dot->setClipsToBounds(true);
        // Without its picture the dot becomes a red circle: a radius of 7.5 is half its 15-point
        // side.
        if (!tab.dot->image()) {
            tab.dot->setCornerRadius(7.5);
        }
        tab.view->addSubview(tab.button);
        tab.view->addSubview(tab.dot);
        m_containerView->addArrangedSubview(tab.view);
    }
}

void DiscountGiftBag::applyChest() {
    // The chest is shown before showChest applies the current tab's look; tabRefused and tabFailed
    // hide it again.
    m_chest->setHidden(false);
    showChest(*m_chest);
}

void DiscountGiftBag::showAlertControllerWithMessage(const std::string& message) {
    auto alert = std::make_shared<oskit::ui::AlertController>("提示", message);
    // The alert's single "取消" action has an empty handler, so tapping it runs no shop code.
    alert->addAction({"取消", oskit::ui::AlertActionStyle::Default, {}});
    present(alert, true);
}
