#pragma once

#include <memory>
#include <string>

#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "overlays/gift_pack/PopDialogModel.h"
#include "overlays/gift_pack/PopgiftModel.h"

// A goods tile of the reward pop-ups: a 60-point plate with the goods picture over its quantity,
// the name below. The picture loads off the main thread; a URL that gives no picture leaves it
// empty.
class RewardTile : public oskit::ui::CollectionViewCell {
public:
    // The plate sits `plateX` from the tile's left edge; the name, `width` wide, `titleX` from it.
    RewardTile(std::string reuseIdentifier, double plateX, double width, double titleX = 0);

    // A prize goods (goods_name, goods_num) or a received gift goods (goodsname, goodsnum).
    void setModel(const PopDialogModel& model);
    void setGiftmodel(const PopgiftModel& model);
    const PopDialogModel& model() const { return m_model; }

    oskit::ui::View& bg_View() const { return *m_bgView; }
    oskit::ui::ImageView& Image_View() const { return *m_imageView; }
    oskit::ui::Label& title_View() const { return *m_titleView; }
    oskit::ui::Label& num_View() const { return *m_numView; }

protected:
    void fill(const oskit::Value& icon, const oskit::Value& name, const oskit::Value& number);

private:
    PopDialogModel m_model;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::ImageView> m_imageView;
    std::shared_ptr<oskit::ui::Label> m_titleView;
    std::shared_ptr<oskit::ui::Label> m_numView;
};

// The portrait pop-up's tile: a third of the grid's width, the plate centred.
class PopzpCellCollectionViewCell : public RewardTile {
public:
    explicit PopzpCellCollectionViewCell(std::string reuseIdentifier);
    // The tile width on a screen `screenWidth` wide.
    static double tileWidth(double screenWidth) { return (screenWidth - 40 - 20 - 12) / 3; }
};

// The landscape pop-up's 95-point tile, the plate 10 points from its left edge and the name
// centred under it.
class PopzpLandesCell : public RewardTile {
public:
    static constexpr double kSide = 95;
    explicit PopzpLandesCell(std::string reuseIdentifier) : RewardTile(std::move(reuseIdentifier), 10, 80) {}
};
