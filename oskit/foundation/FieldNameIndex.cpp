#include "oskit/foundation/FieldNameIndex.h"

namespace oskit {

std::optional<std::size_t> FieldNameIndex::findOrAdd(std::string_view name, std::size_t next) {
    m_key.assign(name);
    for (char& c : m_key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    auto [entry, added] = m_positions.try_emplace(m_key, next);
    if (added) {
        return std::nullopt;
    }
    return entry->second;
}

}  // namespace oskit
