/*
 * Builds one goods tile. A 45-point background holds the 41-point icon and a small crimson count,
 * with the goods name beneath it. setZygRightMode fills all three from a GroupModel.
 */
#include "overlays/resource_pavilion/ZygRigthCellCollectionViewCell.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/ImageLoader.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/resource_pavilion/PavilionLook.h"

using oskit::ui::Rect;

ZygRigthCellCollectionViewCell::ZygRigthCellCollectionViewCell(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)),
      m_rootView(std::make_shared<oskit::ui::View>(Rect(0, 0, 50, 70))),
      m_imgBgView(std::make_shared<oskit::ui::View>(Rect(2, 0, 45, 45))),
      m_imgView(std::make_shared<oskit::ui::ImageView>()),
      m_titleLabel(std::make_shared<oskit::ui::Label>(Rect(0, 47, 50, 15))),
      m_goodsNumLabel(std::make_shared<oskit::ui::Label>(Rect(2, 32, 41, 10))) {
    PavilionLook::panel(*m_imgBgView, "gm_store_prop_bg");
    // The icon is inset by two points on every side of the 45-point background: 2 + 41 + 2 = 45.
    m_imgView->setFrame(Rect(2, 2, 41, 41));
    m_titleLabel->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_titleLabel->setTextColor(oskit::ui::Color::black());
    m_titleLabel->setFont(oskit::text::Font::system(11));
    m_goodsNumLabel->setTextAlignment(oskit::ui::TextAlignment::Right);
    m_goodsNumLabel->setTextColor(PavilionLook::crimson());
    m_goodsNumLabel->setFont(PavilionLook::bold(8));
    // The count lies over the icon's lower right corner.
    m_rootView->addSubview(m_imgBgView);
    m_imgBgView->addSubview(m_imgView);
    // The title starts at y 47, just under the background, which ends at y 45.
    m_rootView->addSubview(m_titleLabel);
    // The count is added after the icon so that it draws above it, in the background's band from y
    // 32 to 42.
    m_imgBgView->addSubview(m_goodsNumLabel);
    contentView().addSubview(m_rootView);
}

void ZygRigthCellCollectionViewCell::setZygRightMode(const GroupModel& model) {
    m_model = model;
    const std::string name = GiftBundle::text(model.goodsname);
    oskit::nsLogDebug("%s", name.c_str());
    oskit::ui::ImageLoader::shared().setImage(*m_imgView, GiftBundle::text(model.icon), nullptr);
    m_titleLabel->setText(name);
    // The count shows the integer reading of goodsnum.
    m_goodsNumLabel->setText(std::to_string(model.goodsnum.intValue()));
}
