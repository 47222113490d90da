/*
 * Builds a card for one goods group: a background plate of cardWidth for the main screen's width,
 * a title, a "name x count" line and an icon plate with a count over it. setZzlbmodel keeps the
 * GroupModel it is given and writes the same name into both labels.
 */
#include "overlays/gift_pack/ZzlbCell.h"

#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"

using oskit::text::Font;
using oskit::ui::Rect;

ZzlbCell::ZzlbCell(std::string reuseIdentifier) : CollectionViewCell(std::move(reuseIdentifier)) {
    const double W = oskit::ui::Screen::main().size().width;
    const double Q = cardWidth(W);
    m_bg = GiftCellViews::plate(Rect(0, 0, Q, 150), "gm_store_vip_item_bg");
    m_title = GiftCellViews::label(Rect(0, 8, Q, 15), Font::named("Helvetica-Bold", 14),
                                   GiftCellViews::brown(), oskit::ui::TextAlignment::Center);
    m_nameAndCount = GiftCellViews::label(Rect(0, 120, Q, 15), Font::named("Helvetica-Bold", 14),
                                          GiftCellViews::brown(), oskit::ui::TextAlignment::Center);
    // The plate's x is the same on every width (W / 2 - (W - 95) / 2).
    m_plate = GiftCellViews::plate(Rect(W / 2 - (W - 95) / 2, 45, 60, 60), "gm_store_prop_bg");
    m_icon = std::make_shared<oskit::ui::ImageView>();
    // The 50-point icon sits 5 points in from each side of the 60-point plate.
    m_icon->setFrame(Rect(5, 5, 50, 50));
    m_count = GiftCellViews::countLabel(Rect(0, 45, 60, 10));
    contentView().addSubview(m_bg);
    m_bg->addSubview(m_title);
    m_bg->addSubview(m_nameAndCount);
    m_bg->addSubview(m_plate);
    m_plate->addSubview(m_icon);
    m_plate->addSubview(m_count);
}

void ZzlbCell::setZzlbmodel(const GroupModel& model) {
    m_model = model;
    const std::string name = GiftBundle::text(model.goodsname);
    const std::string count = GiftBundle::text(model.goodsnum);
    m_title->setText(name);
    // With name "Gem" and count "5", the lower line reads "Gemx5", with no spaces.
    m_nameAndCount->setText(name + "x" + count);
    GiftCellViews::showIcon(*m_icon, model.icon);
    GiftCellViews::setCount(*m_count, count, m_plate->bounds());
}
