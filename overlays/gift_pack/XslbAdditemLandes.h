#pragma once

#include <memory>

#include "overlays/gift_pack/ItemPicker.h"
#include "overlays/gift_pack/SxlbPocCell.h"

// Gets the landscape picker's pick.
class XslbAdditemLandesDelegate {
public:
    virtual ~XslbAdditemLandesDelegate() = default;
    virtual void transferData(const GroupModel& model, std::int64_t index) = 0;
};

// The landscape item picker: placed by constraints against the main screen's size, 95-point tiles.
class XslbAdditemLandes : public ItemPickerForm<SxlbPocCell, SxlbPocCellDelegate, XslbAdditemLandesDelegate> {
protected:
    void addView() override;
};
