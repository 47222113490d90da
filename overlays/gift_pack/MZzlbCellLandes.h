#pragma once

#include <string>

#include "overlays/gift_pack/ZzlbCell.h"

// The landscape sponsorship goods card: the portrait card's texts on a 150-point square card.
class MZzlbCellLandes : public ZzlbCell {
public:
    static constexpr double kCardSide = 150;

    explicit MZzlbCellLandes(std::string reuseIdentifier = kReuseIdentifier);

    // The grid's square item side for a grid `gridWidth` wide: a third of it, worked in single
    // precision as the shop's layout does, so three items fit a row without a rounding overflow.
    static double itemSide(double gridWidth) { return static_cast<double>(static_cast<float>(gridWidth) / 3.0F); }
};
