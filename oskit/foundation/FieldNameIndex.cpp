/*
 * Lower-cases each name into a reused buffer and inserts it only when absent, so "Host" and "HOST"
 * share one recorded position.
 */
#include "oskit/foundation/FieldNameIndex.h"

#include "oskit/foundation/AsciiCase.h"

namespace oskit {

std::optional<std::size_t> FieldNameIndex::findOrAdd(std::string_view name, std::size_t next) {
    m_key.assign(name);
    lowerAscii(m_key);
    auto [entry, added] = m_positions.try_emplace(m_key, next);
    if (added) {
        return std::nullopt;
    }
    return entry->second;
}

}  // namespace oskit
