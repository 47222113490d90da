#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "oskit/foundation/Value.h"
#include "overlays/gift_pack/GoodsPanelController.h"
#include "overlays/gift_pack/PopDialogDelegate.h"

// What the two reward pop-ups share: the goods received ("goodslist" of a claim or draw), shown
// as tiles in a grid on a panel titled "奖励道具"; a tap on the panel off the grid tells the
// delegate ("t") and dismisses the pop-up. The form places the views.
class RewardPopup : public GoodsPanelController {
public:
    static constexpr const char* kTitle = "奖励道具";
    // Type 1: the entries are received gift goods; any other: prize goods.
    static constexpr std::int32_t kGiftGoods = 1;

    const std::vector<oskit::Value>& ItemdataArray() const { return m_items; }
    // An array of goods entries (anything else: no goods).
    void setItemdataArray(const oskit::Value& goods);
    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }
    void setDelegate(std::weak_ptr<PopDialogDelegate> delegate) { m_delegate = std::move(delegate); }

    // The panel's tap: tells the delegate, then dismisses.
    void chose_item_Image() override;

    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;

private:
    std::vector<oskit::Value> m_items;
    std::int32_t m_type = 0;
    std::weak_ptr<PopDialogDelegate> m_delegate;
};
