/*
 * Implements a bitmap-data entry's tie to its counted holder and its per-node user counts.
 */
#include "runtime/render/displaylist/BitmapData.h"

namespace tavix {

// The holder starts with a count of 1, which is the entry's own.
BitmapDataEntry::BitmapDataEntry() : m_holder(new BitmapDataHolder()) {
    m_holder->m_entry = this;
}

BitmapDataEntry::~BitmapDataEntry() {
    // The holder's entry is nulled before the entry's count is released, so holders that outlive
    // the entry see it gone. The holder is deleted only when its last count goes.
    m_holder->m_entry = nullptr;
    m_holder->release();
}

void BitmapDataEntry::setSource(int32_t kind, int32_t id) {
    if (kind == BitmapSourceAlphaMask) {
        m_alphaMaskId = id;
        return;
    }
    m_sourceKind = kind;
    m_sourceId = id;
}

void BitmapDataEntry::setCompressedData(std::unique_ptr<CompressedTextureData> data) {
    m_compressed = std::move(data);
    m_sourceKind = BitmapSourceCompressed;
    m_sourceId = 0;
}

// Counts drop one at a time, and an id whose count reaches zero is erased so hasUser turns false.
// An unknown id is ignored.
void BitmapDataEntry::removeUser(int32_t nodeId) {
    auto it = m_users.find(nodeId);
    if (it != m_users.end() && --it->second == 0) {
        m_users.erase(it);
    }
}

// Sums the counts, so a node added twice counts two, while userIds lists it once.
size_t BitmapDataEntry::userCount() const {
    size_t count = 0;
    for (const auto& [id, times] : m_users) {
        count += static_cast<size_t>(times);
    }
    return count;
}

std::vector<int32_t> BitmapDataEntry::userIds() const {
    std::vector<int32_t> ids;
    ids.reserve(m_users.size());
    for (const auto& [id, times] : m_users) {
        ids.push_back(id);
    }
    return ids;
}

}  // namespace tavix
