/*
 * Builds the goods tile shared by the reward pop-ups and the item pickers. A 60-point badge plate
 * holds the picture and the count label, and a name label sits under it. setModel and setGiftmodel
 * read different key names but both go through fill, which updates the same three views.
 */
#include "overlays/gift_pack/RewardTile.h"

#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::Rect;

RewardTile::RewardTile(std::string reuseIdentifier, double plateX, double width, double titleX)
    : CollectionViewCell(std::move(reuseIdentifier)),
      m_bgView(std::make_shared<oskit::ui::View>(Rect(plateX, 0, 60, 60))),
      m_imageView(std::make_shared<oskit::ui::ImageView>()),
      m_titleView(std::make_shared<oskit::ui::Label>(Rect(titleX, 60, width, 20))),
      m_numView(GiftCellViews::countLabel(Rect(0, 45, 60, 10))) {
    GiftBundle::setLayerPicture(*m_bgView, "gm_store_prop_bg", UIColorAddition::colorWithRed(96, 62, 40));
    contentView().addSubview(m_bgView);
    m_numView->setFont(oskit::ui::Font::system(10));
    // A 5-point margin centres the 50-point picture on the 60-point plate.
    m_imageView->setFrame(Rect(5, 5, 50, 50));
    // Touches must reach the picture for a PropTile's tap recognizer on it to fire.
    m_imageView->setUserInteractionEnabled(true);
    m_bgView->addSubview(m_imageView);
    // The quantity goes over the picture, on its badge: under it, it did not show.
    m_bgView->addSubview(m_numView);
    m_titleView->setTextAlignment(oskit::ui::TextAlignment::Center);
    contentView().addSubview(m_titleView);
}

void RewardTile::setModel(const PopDialogModel& model) {
    m_model = model;
    fill(model.icon, model.goods_name, model.goods_num);
}

// Unlike setModel, this does not keep the record, so model() still returns the last prize record
// set.
void RewardTile::setGiftmodel(const PopgiftModel& model) {
    fill(model.icon, model.goodsname, model.goodsnum);
}

void RewardTile::fill(const oskit::Value& icon, const oskit::Value& name, const oskit::Value& number) {
    GiftCellViews::showIcon(*m_imageView, icon);
    m_titleView->setText(GiftBundle::text(name));
    // Font and colour are set again on every fill, so a reused cell gets them too.
    m_titleView->setFont(oskit::ui::Font::system(12));
    m_titleView->setTextColor(oskit::ui::Color::black());
    GiftCellViews::setCount(*m_numView, GiftBundle::text(number), m_bgView->bounds());
}

// The plate's x is half the tile width less 30, which centres the 60-point plate. A 375-point
// screen gives a tile of (375 - 72) / 3 = 101 and a plate x of 20.5.
PopzpCellCollectionViewCell::PopzpCellCollectionViewCell(std::string reuseIdentifier)
    : RewardTile(std::move(reuseIdentifier), tileWidth(oskit::ui::Screen::main().size().width) / 2 - 30,
                 tileWidth(oskit::ui::Screen::main().size().width)) {}
