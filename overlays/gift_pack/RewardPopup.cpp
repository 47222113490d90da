#include "overlays/gift_pack/RewardPopup.h"

#include "oskit/ui/GestureRecognizer.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/RewardTile.h"
#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::Rect;

void RewardPopup::setItemdataArray(const oskit::Value& goods) {
    m_items = goods.isArray() ? goods.array() : std::vector<oskit::Value>();
}

void RewardPopup::viewDidLoad() {
    ViewController::viewDidLoad();
    addView();
}

void RewardPopup::buildViews(const oskit::ui::FlowLayout& layout, Rect gridFrame,
                             oskit::ui::ReusePool<oskit::ui::CollectionViewCell>::Factory tileFactory) {
    m_rootView = std::make_shared<oskit::ui::View>();
    GiftBundle::setLayerPicture(*m_rootView, "gm_store_chose_porp",
                                UIColorAddition::colorWithRed(250, 230, 190));
    m_rootView->addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [this](oskit::ui::GestureRecognizer&) { chose_item_Image(); }));

    // The close mark and the title take no touches: a tap on them closes the pop-up through the
    // panel below.
    m_rootBackImg = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture("gm_store_close"));
    if (!m_rootBackImg->image()) {
        // Without the bundle's picture the mark is a plain disc, so the corner still shows it.
        m_rootBackImg->setBackgroundColor(UIColorAddition::colorWithRed(132, 53, 21));
        m_rootBackImg->setCornerRadius(20);
    }
    m_rootBackImg->setUserInteractionEnabled(false);
    m_rootTitle = std::make_shared<oskit::ui::Label>();
    m_rootTitle->setText(kTitle);
    m_rootTitle->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_rootTitle->setFont(oskit::ui::Font::named("Helvetica-Bold", 14));
    m_rootTitle->setTextColor(UIColorAddition::colorWithRed(132, 53, 21));
    m_rootTitle->setUserInteractionEnabled(false);

    m_collectionView = std::make_shared<oskit::ui::CollectionView>(gridFrame, layout);
    m_collectionView->setBackgroundColor(oskit::ui::Color::white());
    m_collectionView->setDataSource(this);
    m_collectionView->registerCell(kCellIdentifier, std::move(tileFactory));

    view().addSubview(m_rootView);
    view().addSubview(m_rootBackImg);
    view().addSubview(m_rootTitle);
    view().addSubview(m_collectionView);
}

void RewardPopup::chose_item_Image() {
    if (auto delegate = m_delegate.lock()) {
        delegate->poptransferData("t");
    }
    dismiss(true);
}

int RewardPopup::numberOfItems(oskit::ui::CollectionView&, int) {
    return static_cast<int>(m_items.size());
}

oskit::ui::CollectionViewCellPtr RewardPopup::cellForItem(oskit::ui::CollectionView& view,
                                                          oskit::ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell(kCellIdentifier, indexPath);
    auto* tile = dynamic_cast<RewardTile*>(cell.get());
    const std::size_t index = static_cast<std::size_t>(indexPath.item());
    if (tile && index < m_items.size()) {
        if (m_type == kGiftGoods) {
            tile->setGiftmodel(PopgiftModel::PopgiftDict(m_items[index]));
        } else {
            tile->setModel(PopDialogModel::PopDialogDict(m_items[index]));
        }
    }
    return cell;
}
