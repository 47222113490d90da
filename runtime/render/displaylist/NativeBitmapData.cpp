/*
 * Binds the script bitmap-data object to an entry in the current display list's bitmap-data table.
 * The constructor takes a new holder from the list and becomes the entry's owner. The destructor
 * clears that ownership and hands the holder to the list's release queue. Compressed texture data
 * is copied into the entry. Once constructed, each method returns early or gives -1 when there is
 * no entry.
 */
#include "runtime/render/displaylist/NativeBitmapData.h"

#include "runtime/render/displaylist/DisplayList.h"

namespace tavix {

NativeBitmapData::NativeBitmapData() {
    if (DisplayList* list = DisplayList::current()) {
        m_holder = list->newBitmapData();
        m_holder->entry()->setOwner(this);
    }
}

NativeBitmapData::~NativeBitmapData() {
    BitmapDataEntry* current = entry();
    if (!current) {
        return;
    }
    // Ownership is cleared first so the entry no longer points at an object being destroyed.
    current->setOwner(nullptr);
    if (DisplayList* list = DisplayList::current()) {
        // The renderer runs the release queue after its next flush.
        list->releaseQueue().queueBitmapData(m_holder);
    }
}

int32_t NativeBitmapData::nativeId() const {
    const BitmapDataEntry* current = entry();
    return current ? current->id() : -1;
}

void NativeBitmapData::addCompressTextureData(const uint8_t* bytes, size_t length, int32_t width,
                                              int32_t height, int32_t level, int32_t internalFormat) {
    BitmapDataEntry* current = entry();
    if (!current) {
        return;
    }
    auto data = std::make_unique<CompressedTextureData>();
    // A null pointer or zero length leaves bytes empty, while the size, level and format are still
    // recorded.
    if (bytes && length) {
        data->bytes.assign(bytes, bytes + length);
    }
    data->width = width;
    data->height = height;
    data->level = level;
    data->internalFormat = internalFormat;
    current->setCompressedData(std::move(data));
}

}  // namespace tavix
