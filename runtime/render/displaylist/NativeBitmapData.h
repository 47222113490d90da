#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/BitmapData.h"

#include <cstddef>
#include <cstdint>

namespace tavix {

// The script object `NativeBitmapData`: one entry of the current display list's bitmap-data table,
// reached through a counted holder. Without a display list it has no entry.
class NativeBitmapData final : public CoreObject, public BitmapDataOwner {
public:
    NativeBitmapData();
    // The entry is released after the next rendered frame.
    ~NativeBitmapData() override;

    BitmapDataEntry* entry() const { return m_holder ? m_holder->entry() : nullptr; }
    // -1 once the entry is gone.
    int32_t nativeId() const;
    // A copy of the bytes becomes the entry's compressed source.
    void addCompressTextureData(const uint8_t* bytes, size_t length, int32_t width, int32_t height,
                                int32_t level, int32_t internalFormat);

private:
    ObjectRef<BitmapDataHolder> m_holder;
};

}  // namespace tavix
