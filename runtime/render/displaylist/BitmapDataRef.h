#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/BitmapData.h"

namespace tavix {

// A node's counted reference to bitmap data; the entry reads as none once the data was released.
class BitmapDataRef {
public:
    BitmapDataHolder* holder() const { return m_holder.get(); }
    BitmapDataEntry* entry() const { return m_holder ? m_holder->entry() : nullptr; }
    int32_t entryId() const {
        const BitmapDataEntry* found = entry();
        return found ? found->id() : 0;
    }
    void reset(BitmapDataHolder* holder) { m_holder = ObjectRef<BitmapDataHolder>(holder); }

private:
    ObjectRef<BitmapDataHolder> m_holder;
};

// A drawing node's size: the explicit one, or with -1 the natural size of its region, which only
// counts while the node has bitmap data (-1 reads as 0 without).
inline float sizeOrNatural(float explicitSize, bool hasData, float natural) {
    if (explicitSize != -1) {
        return explicitSize;
    }
    return hasData ? natural : 0;
}

}  // namespace tavix
