/*
 * Keeps a filter's shader sources, bounds padding and packed uniform values under a reference
 * count. The constructor enters the record in the filter table, which holds the first count.
 * destroy unlinks it from table and owner and drops that count, so the emptied record lives on
 * until the last node holding a count releases it. setFilterData names the uniforms,
 * setUniformValues supplies the packed array and places each uniform's run in it, and setUniform
 * then overwrites one run in place.
 */
#include "runtime/render/displaylist/FilterRecord.h"

#include "runtime/core/Log.h"
#include "runtime/render/displaylist/DisplayTables.h"

#include <algorithm>
#include <cmath>

namespace tavix {

FilterRecord::FilterRecord() : m_serial(DisplayTables::nextSerial()) {
    m_uniformIndex.max_load_factor(1.0f);
    m_id = DisplayTables::addFilter(this);
}

void FilterRecord::release() {
    if (--m_refCount == 0) {
        delete this;
    }
}

void FilterRecord::destroy() {
    if (m_deleted) {
        return;
    }
    // Set first so any later destroy returns at once and the table's count is dropped only once.
    m_deleted = true;
    DisplayTables::removeFilter(m_id);
    if (FilterRecordOwner* owner = m_owner) {
        // Cleared before the call, so from then on owner() no longer leads back to the owner.
        m_owner = nullptr;
        owner->filterDeleted();
    }
    m_vertexSource = {};
    m_fragmentSource = {};
    m_uniformValues = {};
    m_uniformTable = {};
    m_uniformIndex = {};
    // Must stay last: when no node holds a count this deletes the record.
    release();
}

void FilterRecord::setPadding(float top, float bottom, float left, float right) {
    m_paddingTop = top;
    m_paddingBottom = bottom;
    m_paddingLeft = left;
    m_paddingRight = right;
    m_hasPadding = top != 0 || bottom != 0 || left != 0 || right != 0;
}

void FilterRecord::setFilterData(std::string vertexSource, std::string fragmentSource,
                                 const std::string& uniformNames) {
    m_vertexSource = std::move(vertexSource);
    m_fragmentSource = std::move(fragmentSource);
    // An empty name list keeps the previous uniform table and layout; the sources are replaced
    // either way.
    if (uniformNames.empty()) {
        return;
    }
    m_uniformTable.clear();
    m_uniformIndex.clear();
    size_t start = 0;
    // Each blank ends one name: "a b " gives a→0 and b→1, while "a b" gives only a. A repeated
    // name maps to its last position but still adds a table entry.
    for (size_t blank = uniformNames.find(' '); blank != std::string::npos;
         blank = uniformNames.find(' ', start)) {
        m_uniformIndex[uniformNames.substr(start, blank - start)] =
            static_cast<int32_t>(m_uniformTable.size());
        m_uniformTable.push_back(Uniform{});
        start = blank + 1;
    }
}

bool FilterRecord::setUniformValues(std::span<const double> values) {
    if (m_hasValues && values.size() != m_uniformValues.size()) {
        logMessage(LogError, "%s", "filter uniform data length error !");
        return false;
    }
    m_hasValues = true;
    m_uniformValues.assign(values.begin(), values.end());
    placeUniforms();
    return true;
}

// Each uniform's run is its count followed by its values. A count that is not a whole number, is
// negative or runs past the array ends the walk: that uniform and the ones after it get no values.
void FilterRecord::placeUniforms() {
    const size_t length = m_uniformValues.size();
    size_t index = 0;
    bool inside = m_hasValues;
    for (Uniform& uniform : m_uniformTable) {
        uniform = Uniform{};
        if (!inside || index >= length) {
            inside = false;
            continue;
        }
        // Example: values [2, .5, .7, 1, 3] give the first uniform offset 1 and count 2, the
        // second offset 4 and count 1, and a third none, since index 5 reaches the end. The
        // negated test also rejects NaN.
        const double count = m_uniformValues[index];
        if (!(count >= 0) || count != std::floor(count) || count > static_cast<double>(length - index - 1)) {
            inside = false;
            continue;
        }
        uniform.offset = static_cast<int32_t>(index + 1);
        uniform.count = static_cast<int32_t>(count);
        index += static_cast<size_t>(count) + 1;
    }
}

bool FilterRecord::setUniform(int32_t index, std::span<const double> values) {
    if (index < 0 || static_cast<size_t>(index) >= m_uniformTable.size()) {
        return false;
    }
    const Uniform& uniform = m_uniformTable[static_cast<size_t>(index)];
    // Offset 0 means no run was placed, since a placed run starts at least one past its count.
    if (static_cast<size_t>(uniform.count) != values.size() || uniform.offset == 0) {
        return false;
    }
    std::copy(values.begin(), values.end(), m_uniformValues.begin() + uniform.offset);
    return true;
}

int32_t FilterRecord::uniformIndex(const std::string& name) const {
    auto it = m_uniformIndex.find(name);
    return it == m_uniformIndex.end() ? -1 : it->second;
}

}  // namespace tavix
