/*
 * Shared base for the goods panels. viewDidLoad calls the subclass's addView, which uses
 * buildViews to make the panel, close mark, title and grid and then places them, with its own
 * frames or through placeLandscape. The two layout helpers give the grid its spacing and tile
 * size, and a tap on the panel dismisses the controller.
 */
#include "overlays/gift_pack/GoodsPanelController.h"

#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/LayoutConstraint.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/RewardTile.h"
#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::ConstraintMaker;
using oskit::ui::Rect;

void GoodsPanelController::viewDidLoad() {
    // The base's viewDidLoad runs first, so the view exists before addView adds to it.
    ViewController::viewDidLoad();
    addView();
}

void GoodsPanelController::buildViews(
    const std::string& title, const oskit::ui::FlowLayout& layout, Rect gridFrame,
    oskit::ui::ReusePool<oskit::ui::CollectionViewCell>::Factory tileFactory) {
    m_rootView = std::make_shared<oskit::ui::View>();
    GiftBundle::setLayerPicture(*m_rootView, "gm_store_chose_porp",
                                UIColorAddition::colorWithRed(250, 230, 190));
    m_rootView->addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [this](oskit::ui::GestureRecognizer&) { chose_item_Image(); }));

    m_rootBackImg = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture("gm_store_close"));
    if (!m_rootBackImg->image()) {
        // Without the bundle's picture the mark is a plain disc, so the corner still shows it.
        m_rootBackImg->setBackgroundColor(UIColorAddition::colorWithRed(132, 53, 21));
        m_rootBackImg->setCornerRadius(20);
    }
    m_rootBackImg->setUserInteractionEnabled(false);
    m_rootTitle = std::make_shared<oskit::ui::Label>();
    m_rootTitle->setText(title);
    m_rootTitle->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_rootTitle->setFont(oskit::ui::Font::named("Helvetica-Bold", 14));
    m_rootTitle->setTextColor(UIColorAddition::colorWithRed(132, 53, 21));
    m_rootTitle->setUserInteractionEnabled(false);

    m_collectionView = std::make_shared<oskit::ui::CollectionView>(gridFrame, layout);
    // The panel's artwork shows behind the tiles.
    m_collectionView->setBackgroundColor(oskit::ui::Color::clear());
    m_collectionView->setDataSource(this);
    m_collectionView->registerCell(kCellIdentifier, std::move(tileFactory));

    // The order of these calls is the stacking order. The grid goes last and lies above the panel,
    // so taps on the grid go to the grid and do not reach the panel's recognizer.
    view().addSubview(m_rootView);
    view().addSubview(m_rootBackImg);
    view().addSubview(m_rootTitle);
    view().addSubview(m_collectionView);
}

void GoodsPanelController::chose_item_Image() {
    dismiss(true);
}

oskit::ui::FlowLayout GoodsPanelController::portraitGridLayout(double screenWidth) {
    oskit::ui::FlowLayout layout;
    layout.scrollDirection = oskit::ui::FlowLayout::Direction::Vertical;
    layout.minimumLineSpacing = 3;
    layout.minimumInteritemSpacing = 3;
    layout.sectionInset = {3, 3, 3, 3};
    // Only the tile width follows the screen; the height stays 80.
    layout.itemSize = {PopzpCellCollectionViewCell::tileWidth(screenWidth), 80};
    return layout;
}

oskit::ui::FlowLayout GoodsPanelController::landscapeGridLayout() {
    oskit::ui::FlowLayout layout;
    layout.minimumLineSpacing = 3;
    layout.minimumInteritemSpacing = 3;
    layout.sectionInset = {3, 3, 3, 3};
    // Landscape tiles are square at PopzpLandesCell::kSide, whatever the screen size.
    layout.itemSize = {PopzpLandesCell::kSide, PopzpLandesCell::kSide};
    return layout;
}

void GoodsPanelController::placeLandscape() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    oskit::ui::View& panel = root_view();
    panel.makeConstraints([&](ConstraintMaker& make) {
        // On an 800 x 400 screen the panel is 400 wide and 200 + 100 = 300 high. Its left edge is
        // at 200 and its top at 100 - 50 = 50, so it is centred both ways with 50 left below.
        make.width().equalTo(screen.width / 2);
        make.height().equalTo(screen.height / 2 + screen.height / 4);
        make.left().equalTo(view().leftAnchor()).offset(screen.width / 4);
        make.top().equalTo(view().topAnchor()).offset(screen.height / 4 - screen.height / 8);
    });
    // The close mark sits inside the panel's top-right corner; the title spans the panel.
    root_back_img().makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(oskit::ui::Size{40, 40});
        make.right().equalTo(panel.rightAnchor()).offset(-5);
        make.top().equalTo(panel.topAnchor()).offset(5);
    });
    root_title().makeConstraints([&](ConstraintMaker& make) {
        make.height().equalTo(15);
        make.width().equalTo(panel.widthAnchor());
        make.left().equalTo(panel.leftAnchor());
        make.top().equalTo(panel.topAnchor()).offset(10);
    });
    collectionView().makeConstraints([&](ConstraintMaker& make) {
        // The grid starts 35 below the title's top, which is 20 below the 15-high title. It ends
        // 30 above the panel's bottom, inset 5 on each side.
        make.top().equalTo(root_title().topAnchor()).offset(35);
        make.left().equalTo(panel.leftAnchor()).offset(5);
        make.right().equalTo(panel.rightAnchor()).offset(-5);
        make.bottom().equalTo(panel.bottomAnchor()).offset(-30);
    });
}
