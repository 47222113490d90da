#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/FilterRecord.h"

#include <string>

namespace tavix {

// The script object `NativeFilter`: one filter record of the filter table.
class NativeFilter final : public CoreObject, public FilterRecordOwner {
public:
    NativeFilter();
    // The record is deleted after the next rendered frame when there is a display list.
    ~NativeFilter() override;

    FilterRecord* record() const { return m_record && !m_record->isDeleted() ? m_record.get() : nullptr; }
    // -1 once the record is deleted.
    int32_t nativeId() const { return record() ? m_record->id() : -1; }
    void setFilterData(std::string vertexSource, std::string fragmentSource, const std::string& uniformNames);

    void filterDeleted() override {}

private:
    ObjectRef<FilterRecord> m_record;
};

}  // namespace tavix
