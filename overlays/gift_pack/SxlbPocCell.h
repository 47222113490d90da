#pragma once

#include "overlays/gift_pack/PropTile.h"

// Told which candidate the player tapped in the landscape picker.
class SxlbPocCellDelegate {
public:
    virtual ~SxlbPocCellDelegate() = default;
    virtual void popItemImageClick(const GroupModel& model) = 0;
};

// A candidate tile of the landscape item picker: the 60-point plate 10 points in, the name under it.
class SxlbPocCell : public PropTile<SxlbPocCellDelegate> {
public:
    static constexpr const char* kReuseIdentifier = "test";
    explicit SxlbPocCell(std::string reuseIdentifier = kReuseIdentifier)
        : PropTile(std::move(reuseIdentifier), 10, 60, 10) {}
};
