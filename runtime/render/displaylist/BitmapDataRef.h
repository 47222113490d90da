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

}  // namespace tavix
