/*
 * Shows one goods item of a pack strip: a name label below a 50-point plate, which holds a
 * 44-point icon inset 3 points and a count label near the plate's foot. setXglbitemmodel rewrites
 * the name, count and icon from a record each time the cell is reused.
 */
#include "overlays/gift_pack/XglbItemColl.h"

#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"

using oskit::ui::Rect;

XglbItemColl::XglbItemColl(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)),
      m_name(GiftCellViews::label(Rect(15, 55, 50, 15), oskit::text::Font::named("Helvetica-Bold", 11),
                                  GiftCellViews::brown(), oskit::ui::TextAlignment::Center)),
      m_plate(GiftCellViews::plate(Rect(15, 0, 50, 50), "gm_store_prop_bg")),
      m_icon(std::make_shared<oskit::ui::ImageView>()),
      m_count(GiftCellViews::countLabel(Rect(0, 35, 50, 10))) {
    m_icon->setFrame(Rect(3, 3, 44, 44));
    m_plate->addSubview(m_icon);
    m_plate->addSubview(m_count);
    contentView().addSubview(m_name);
    contentView().addSubview(m_plate);
}

void XglbItemColl::setXglbitemmodel(const XglbItemModel& model) {
    m_name->setText(GiftBundle::text(model.goodsname));
    GiftCellViews::setCount(*m_count, GiftBundle::text(model.goodsnum), m_plate->bounds());
    GiftCellViews::showIcon(*m_icon, model.icon);
}
