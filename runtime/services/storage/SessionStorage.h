#pragma once

#include <list>
#include <map>
#include <string>

namespace tavix {

// One identification's sessionStorage: its items and the order of their keys (the order in which
// each key was first set), which key(i) walks. Every change costs a lookup, however many keys there
// are, so a game filling thousands of keys does not rewrite a list per key.
class SessionStorage {
public:
    SessionStorage() = default;
    // The order holds pointers to the items' keys.
    SessionStorage(const SessionStorage&) = delete;
    SessionStorage& operator=(const SessionStorage&) = delete;

    void setItem(const std::string& key, const std::string& value);
    // Null when the key has no item.
    const std::string* getItem(const std::string& key) const;
    void removeItem(const std::string& key);
    void clear();
    // The keys in their order as a JSON array of strings (see StorageKeyList.h).
    std::string keyListJson() const;

private:
    struct Item {
        std::string value;
        std::list<const std::string*>::iterator place;
    };

    std::map<std::string, Item> m_items;
    // The keys of m_items (whose nodes never move) in the order they were first set.
    std::list<const std::string*> m_order;
};

}  // namespace tavix
