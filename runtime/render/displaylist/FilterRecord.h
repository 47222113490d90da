#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavix {

// The script object a filter record belongs to; told when the record is deleted.
class FilterRecordOwner {
public:
    virtual void filterDeleted() = 0;

protected:
    ~FilterRecordOwner() = default;
};

// Types of command 174.
enum FilterType : int32_t {
    FilterTypeNone = 0,
    FilterTypeColorTransform = 1,
    FilterTypeBlur = 2,
    FilterTypeGlow = 3,
    FilterTypeCustom = 4,
};

// A filter of the display list (colour transform, blur, glow or a custom shader) with its bounds
// padding and its uniform values. The filter table holds one count; every node listing the filter
// holds another, so deleting the filter (destroy) only marks it deleted for the nodes, which then
// read an empty entry. Main thread only.
class FilterRecord {
public:
    // One uniform's values inside the value array.
    struct Uniform {
        int32_t offset = 0;
        int32_t count = 0;
    };

    // Enters the filter table with one count for the table.
    FilterRecord();
    FilterRecord(const FilterRecord&) = delete;
    FilterRecord& operator=(const FilterRecord&) = delete;

    void retain() { ++m_refCount; }
    void release();

    int32_t id() const { return m_id; }
    uint64_t serial() const { return m_serial; }
    bool isDeleted() const { return m_deleted; }
    FilterRecordOwner* owner() const { return m_owner; }
    void setOwner(FilterRecordOwner* owner) { m_owner = owner; }
    // Leaves the table, tells the owner, frees the sources and values and drops the table's count.
    void destroy();

    float paddingTop() const { return m_paddingTop; }
    float paddingBottom() const { return m_paddingBottom; }
    float paddingLeft() const { return m_paddingLeft; }
    float paddingRight() const { return m_paddingRight; }
    bool hasPadding() const { return m_hasPadding; }
    void setPadding(float top, float bottom, float left, float right);

    int32_t filterType() const { return m_filterType; }
    void setFilterType(int32_t type) { m_filterType = type; }
    const std::string& vertexSource() const { return m_vertexSource; }
    const std::string& fragmentSource() const { return m_fragmentSource; }
    // Stores the sources and, unless `uniformNames` is empty, rebuilds the uniform table from it:
    // each name is followed by one blank, and a last piece without its blank is not a name. The new
    // uniforms hold no values until the next setUniformValues.
    void setFilterData(std::string vertexSource, std::string fragmentSource, const std::string& uniformNames);

    // The packed values: per uniform in table order its element count, then that many values. The
    // first call fixes the array's length; a later one of another length is refused (false).
    bool setUniformValues(std::span<const double> values);
    // Replaces the values of uniform `index` when it holds exactly `values.size()` of them.
    bool setUniform(int32_t index, std::span<const double> values);
    const std::vector<double>& uniformValues() const { return m_uniformValues; }
    const std::vector<Uniform>& uniforms() const { return m_uniformTable; }
    // The position of a uniform name in the table, or -1.
    int32_t uniformIndex(const std::string& name) const;

private:
    ~FilterRecord() = default;
    void placeUniforms();

    int32_t m_refCount = 1;
    int32_t m_id = 0;
    uint64_t m_serial;
    bool m_deleted = false;
    FilterRecordOwner* m_owner = nullptr;
    float m_paddingTop = 0;
    float m_paddingBottom = 0;
    float m_paddingLeft = 0;
    float m_paddingRight = 0;
    bool m_hasPadding = false;
    int32_t m_filterType = FilterTypeNone;
    std::string m_vertexSource;
    std::string m_fragmentSource;
    bool m_hasValues = false;
    std::vector<double> m_uniformValues;
    std::vector<Uniform> m_uniformTable;
    std::unordered_map<std::string, int32_t> m_uniformIndex;
};

}  // namespace tavix
