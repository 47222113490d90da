#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "oskit/foundation/Value.h"
#include "overlays/gift_pack/GoodsPanelController.h"
#include "overlays/gift_pack/GroupModel.h"

// What both item pickers share: the candidates for one slot of a time-limited pack row, shown as
// tiles titled "选择道具". A tap on a candidate's picture hands it and the row's index to the
// delegate and closes; a tap on the panel off the grid closes without a pick.
class ItemPicker : public GoodsPanelController {
public:
    static constexpr const char* kTitle = "选择道具";

    const std::vector<oskit::Value>& xslbItemdataArray() const { return m_items; }
    // The candidates: goods entries of the time-limited pack's sub-list (a non-array is none).
    void setXslbItemdataArray(const oskit::Value& candidates);
    void setXslbItemdataArray(std::vector<oskit::Value> candidates) { m_items = std::move(candidates); }
    std::int32_t root_goodsid() const { return m_rootGoodsid; }
    void setRoot_goodsid(std::int32_t goodsid) { m_rootGoodsid = goodsid; }
    std::int64_t index() const { return m_index; }
    void setIndex(std::int64_t index) { m_index = index; }

    // Keeps only the candidates of the row's goods (parentid equal to root_goodsid).
    void getAddData();
    // A candidate's picture was tapped: the delegate gets it with the row's index; then the picker
    // closes.
    void popItemImageClick(const GroupModel& model);

    int numberOfItems(oskit::ui::CollectionView&, int section) override;
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view,
                                                 oskit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    // The form's tile shows the candidate and reports its tap to this picker.
    virtual void showCandidate(oskit::ui::CollectionViewCell& tile, const GroupModel& candidate) = 0;
    // The form's delegate gets the pick.
    virtual void transferToDelegate(const GroupModel& model, std::int64_t index) = 0;

private:
    std::vector<oskit::Value> m_items;
    std::int32_t m_rootGoodsid = 0;
    std::int64_t m_index = 0;
};

// A picker form: its tile class, the delegate its tiles report to, and the delegate that gets the pick.
template <class Tile, class TileDelegate, class PickerDelegate>
class ItemPickerForm : public ItemPicker, public TileDelegate {
public:
    using Delegate = PickerDelegate;
    void setDelegate(std::weak_ptr<PickerDelegate> delegate) { m_delegate = std::move(delegate); }
    void popItemImageClick(const GroupModel& model) override { ItemPicker::popItemImageClick(model); }

protected:
    void showCandidate(oskit::ui::CollectionViewCell& tile, const GroupModel& candidate) override {
        if (auto* cell = dynamic_cast<Tile*>(&tile)) {
            cell->setModel(candidate);
            cell->setDelegate(std::dynamic_pointer_cast<TileDelegate>(shared_from_this()));
        }
    }
    void transferToDelegate(const GroupModel& model, std::int64_t index) override {
        if (auto delegate = m_delegate.lock()) {
            delegate->transferData(model, index);
        }
    }

private:
    std::weak_ptr<PickerDelegate> m_delegate;
};
