#pragma once

#include <memory>

#include "oskit/ui/Geometry.h"
#include "overlays/gift_pack/ItemPicker.h"
#include "overlays/gift_pack/PopCell.h"

// Gets the portrait picker's pick.
class XslbAdditemPopViewDelegate {
public:
    virtual ~XslbAdditemPopViewDelegate() = default;
    virtual void transferData(const GroupModel& model, std::int64_t index) = 0;
};

// The portrait item picker: frames from the main screen's size when its view loads. Two sets of
// frames exist, for 667 and 812 points high; any other height takes the nearer set.
class XslbAdditemPopViewController
    : public ItemPickerForm<PopCell, PopCellDelegate, XslbAdditemPopViewDelegate> {
public:
    struct Frames {
        oskit::ui::Rect panel, close, title, grid;
    };
    // The frames on a screen of `size` points.
    static Frames framesFor(oskit::ui::Size size);

protected:
    void addView() override;
};
