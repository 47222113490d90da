#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace oskit {

// The position of the first field of each name in a list of header fields, names compared
// without ASCII case. A head can hold tens of thousands of fields; this keeps finding the one a
// new field joins from scanning the whole list each time.
class FieldNameIndex {
public:
    // The position recorded for `name`; when there is none, records `next` for it and returns
    // nullopt (the caller appends the field there).
    std::optional<std::size_t> findOrAdd(std::string_view name, std::size_t next);
    void clear() { m_positions.clear(); }

private:
    std::unordered_map<std::string, std::size_t> m_positions;
    // The lower-case name being looked up, kept to reuse its buffer.
    std::string m_key;
};

}  // namespace oskit
