#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Label.h"
#include "overlays/gift_pack/GroupCell.h"

// The landscape shop's behind a time-limited pack row: the same messages as the portrait shop's.
using GroupLandseCellTableDelegate = GroupCellDelegate;

// The landscape time-limited pack row: the portrait row's goods, slots and reports, with the pack's
// title in its title band, 50-point slots and the buy button held by constraints to the row's right
// edge. Slot choices come from the row's record, as in portrait, so a reused row never shows
// another pack's.
class GroupLandseCellTableViewCell : public GroupCell {
public:
    explicit GroupLandseCellTableViewCell(std::string reuseIdentifier = kReuseIdentifier);

    // Fills the row as the portrait row does, and the title band with the pack's title.
    void setModel(const GroupModel& model);

    oskit::ui::Label& xslb_title_layout() const { return *m_titleLayout; }

private:
    std::shared_ptr<oskit::ui::Label> m_titleLayout;
};
