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
class XslbAdditemLandes : public ItemPicker, public SxlbPocCellDelegate {
public:
    void setDelegate(std::weak_ptr<XslbAdditemLandesDelegate> delegate) { m_delegate = std::move(delegate); }
    void popItemImageClick(const GroupModel& model) override { ItemPicker::popItemImageClick(model); }

protected:
    void addView() override;
    void showCandidate(oskit::ui::CollectionViewCell& tile, const GroupModel& candidate) override;
    void transferToDelegate(const GroupModel& model, std::int64_t index) override;

private:
    std::weak_ptr<XslbAdditemLandesDelegate> m_delegate;
};
