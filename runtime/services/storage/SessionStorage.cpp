/*
 * Keeps sessionStorage items in a map and their first-set order in a list of pointers to the map's
 * keys. Each item holds its list position, so a remove unlinks it without searching the list.
 */
#include "runtime/services/storage/SessionStorage.h"

#include "runtime/services/storage/StorageKeyList.h"

namespace tavix {

void SessionStorage::setItem(const std::string& key, const std::string& value) {
    auto [found, added] = m_items.try_emplace(key);
    found->second.value = value;
    // A key set again keeps its place in the order; only a new key is appended.
    if (added) {
        found->second.place = m_order.insert(m_order.end(), &found->first);
    }
}

const std::string* SessionStorage::getItem(const std::string& key) const {
    auto found = m_items.find(key);
    return found == m_items.end() ? nullptr : &found->second.value;
}

void SessionStorage::removeItem(const std::string& key) {
    auto found = m_items.find(key);
    if (found == m_items.end()) {
        return;
    }
    // The list entry goes before the map node whose key it points at.
    m_order.erase(found->second.place);
    m_items.erase(found);
}

void SessionStorage::clear() {
    m_order.clear();
    m_items.clear();
}

std::string SessionStorage::keyListJson() const {
    std::string out = "[";
    bool first = true;
    for (const std::string* key : m_order) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendStorageKeyJson(out, *key);
    }
    out += ']';
    return out;
}

}  // namespace tavix
