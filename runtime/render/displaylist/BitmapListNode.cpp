/*
 * Fills a bitmap list node's items from command floats, ten per item, each tagged with the id of
 * the bitmap data the node refers to, and reports bounds from the last item.
 */
#include "runtime/render/displaylist/BitmapListNode.h"

namespace tavix {

void BitmapListNode::setData(BitmapDataHolder* holder, std::span<const float> floats) {
    m_items.clear();
    markDirty(true);
    m_bitmapData.reset(holder);
    if (!bitmapEntry()) {
        return;
    }
    m_items.reserve(floats.size() / kItemFloats);
    // A trailing partial group is ignored: with 25 floats, items start at 0 and at 10, and the
    // loop stops at 20 because 30 exceeds 25.
    for (size_t at = 0; at + kItemFloats <= floats.size(); at += kItemFloats) {
        addItem(floats.subspan(at).first<kItemFloats>());
    }
}

void BitmapListNode::addItem(std::span<const float, kItemFloats> v) {
    if (const BitmapDataEntry* entry = bitmapEntry()) {
        m_items.push_back(
            DrawItem{entry->id(), Quad{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}});
    }
    markDirty(true);
}

void BitmapListNode::measureContentBounds(Rect& rect) {
    rect = Rect{0, 0, m_width, m_height};
    if (!m_items.empty()) {
        rect.x = m_items.back().quad.targetX;
        rect.y = m_items.back().quad.targetY;
    }
}

}  // namespace tavix
