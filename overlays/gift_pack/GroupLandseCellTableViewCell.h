#pragma once

#include <string>

#include "overlays/gift_pack/GroupCell.h"

// The landscape shop's behind a time-limited pack row: the same messages as the portrait shop's.
using GroupLandseCellTableDelegate = GroupCellDelegate;

// The landscape time-limited pack row: the portrait row's title, goods, slots and reports, with
// 50-point slots and the buy button held by constraints to the row's right edge. Slot choices come from the
// row's record, as in portrait, so a reused row never shows another pack's.
class GroupLandseCellTableViewCell : public GroupCell {
public:
    explicit GroupLandseCellTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
};
