#include "runtime/services/storage/LocalStorage.h"

#include "runtime/core/Log.h"
#include "runtime/services/storage/StorageKeyList.h"

namespace tavix {

std::string LocalStorage::getItemKeyList() {
    return makeStorageKeyList(storageFileKilobytes(oskit::UserDefaults::suitePath(m_identification)),
                              m_defaults.keys());
}

void LocalStorage::synchronize() {
    if (!m_defaults.synchronize()) {
        logMessage(LogError, "LocalStorage::synchronize fail");
    }
}

void LocalStorage::setItem(const std::string& key, const std::string& value) {
    m_defaults.setString(key, value);
    synchronize();
}

std::string LocalStorage::getItem(const std::string& key, bool& missing) {
    std::optional<std::string> value = m_defaults.stringForKey(key);
    missing = !value;
    return value ? std::move(*value) : std::string();
}

void LocalStorage::removeItem(const std::string& key) {
    if (m_defaults.hasObjectForKey(key)) {
        m_defaults.removeObjectForKey(key);
    }
    synchronize();
}

std::uint64_t LocalStorage::storedUnits() {
    std::uint64_t units = 0;
    for (const std::string& key : m_defaults.keys()) {
        units += storageItemUnits(key, m_defaults.stringForKey(key).value_or(std::string()));
    }
    return units;
}

void LocalStorage::clear() {
    for (const std::string& key : m_defaults.keys()) {
        m_defaults.removeObjectForKey(key);
    }
    synchronize();
}

}  // namespace tavix
