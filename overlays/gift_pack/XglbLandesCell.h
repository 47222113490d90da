#pragma once

#include <string>

#include "overlays/gift_pack/XglbCellTableViewCell.h"

// The landscape shop behind a purchase-limited pack row: the same buy report as the portrait shop's.
using XglbLandesCellDelegate = XglbCellTableViewCellDelegate;

// The landscape purchase-limited pack row: the portrait row (headline, goods strip reloaded at every
// set, time left, exact price on the buy report) whose panel spans the row and strip the panel; the shop's
// constraints size the panel and place the buy button.
class XglbLandesCell : public XglbCellTableViewCell {
public:
    explicit XglbLandesCell(std::string reuseIdentifier = kReuseIdentifier);

protected:
    void layoutSubviews() override;
};
