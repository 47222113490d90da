#pragma once

#include "overlays/gift_pack/PropTile.h"

// Told which candidate the player tapped in the portrait picker.
class PopCellDelegate {
public:
    virtual ~PopCellDelegate() = default;
    virtual void popItemImageClick(const GroupModel& model) = 0;
};

// A candidate tile of the portrait item picker: a third of the grid's width, the plate centred.
class PopCell : public PropTile<PopCellDelegate> {
public:
    static constexpr const char* kReuseIdentifier = "test";
    explicit PopCell(std::string reuseIdentifier = kReuseIdentifier);
    // The tile's width on a screen `screenWidth` wide, worked in single precision as the grid is.
    static double columnWidth(double screenWidth);
};
