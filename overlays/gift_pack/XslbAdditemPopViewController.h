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
class XslbAdditemPopViewController : public ItemPicker, public PopCellDelegate {
public:
    void setDelegate(std::weak_ptr<XslbAdditemPopViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void popItemImageClick(const GroupModel& model) override { ItemPicker::popItemImageClick(model); }

    struct Frames {
        oskit::ui::Rect panel, close, title, grid;
    };
    // The frames on a screen of `size` points.
    static Frames framesFor(oskit::ui::Size size);

protected:
    void addView() override;
    void showCandidate(oskit::ui::CollectionViewCell& tile, const GroupModel& candidate) override;
    void transferToDelegate(const GroupModel& model, std::int64_t index) override;

private:
    std::weak_ptr<XslbAdditemPopViewDelegate> m_delegate;
};
