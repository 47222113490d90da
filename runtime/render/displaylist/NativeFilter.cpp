/*
 * Ties the script filter object to a filter record it creates and owns. Deleting the record is
 * queued on the display list when one exists and done at once otherwise. Shader data is forwarded
 * only while the record is not deleted.
 */
#include "runtime/render/displaylist/NativeFilter.h"

#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"

namespace tavix {

// The filter table keeps the record's first count; this object takes one of its own.
NativeFilter::NativeFilter() : m_record(new FilterRecord()) {
    m_record->setOwner(this);
}

NativeFilter::~NativeFilter() {
    FilterRecord* current = record();
    if (!current) {
        return;
    }
    current->setOwner(nullptr);
    if (DisplayList* list = DisplayList::current()) {
        list->releaseQueue().queueFilter(current->id(), current->serial());
    } else {
        // With no display list there is no frame to wait for, so the record is destroyed now.
        current->destroy();
    }
}

// The shader sources are taken by value and moved on, so temporaries passed in are not copied.
void NativeFilter::setFilterData(std::string vertexSource, std::string fragmentSource,
                                 const std::string& uniformNames) {
    if (FilterRecord* current = record()) {
        current->setFilterData(std::move(vertexSource), std::move(fragmentSource), uniformNames);
    }
}

}  // namespace tavix
