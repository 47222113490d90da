#pragma once

#include "runtime/render/displaylist/BitmapDataRef.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <span>
#include <vector>

namespace tavix {

// A list of quads drawn from one bitmap data (node type 11).
class BitmapListNode final : public DisplayNode {
public:
    // Floats per item in command 171.
    static constexpr size_t kItemFloats = 10;

    BitmapListNode() : DisplayNode(RenderKindBitmapList) {}

    BitmapDataEntry* bitmapEntry() const { return m_bitmapData.entry(); }
    // Command 171: the items are replaced by those of `floats` (ten per item), drawn from
    // `holder`; without bitmap data the items are dropped.
    void setData(BitmapDataHolder* holder, std::span<const float> floats);
    // Appends one item when the node has bitmap data.
    void addItem(std::span<const float, kItemFloats> values);
    const std::vector<DrawItem>& items() const { return m_items; }
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool value) { m_smoothing = value; }
    // Placed at the last item's target, with the node's own width and height.
    void measureContentBounds(Rect& rect) override;

private:
    BitmapDataRef m_bitmapData;
    std::vector<DrawItem> m_items;
    bool m_smoothing = true;
};

}  // namespace tavix
