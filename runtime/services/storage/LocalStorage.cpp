#include "runtime/services/storage/LocalStorage.h"

#include "oskit/foundation/Base64.h"
#include "runtime/core/Log.h"
#include "runtime/core/Utf.h"
#include "runtime/services/storage/StorageKeyList.h"

#include <vector>

namespace tavix {

namespace {

// The suite is a JSON file, which holds UTF-8 texts only, so a key or value that is not UTF-8 (one
// with a lone surrogate) is stored in a form that is: a value as data (the suite's Base64 form), a
// key, which must stay a text, as this mark and the Base64 of its bytes. Keys that start with the
// mark are stored marked as well, so every key reads back as itself. Earlier builds wrote every key
// as a plain text: such a key that starts with the mark is still found under its plain text (and
// moved to the marked form when set again).
constexpr std::string_view kMarkedKey("\0wtf8:", 6);

bool needsMark(std::string_view key) {
    return key.starts_with(kMarkedKey) || !isStrictUtf8(key);
}

std::string fileKeyOf(const std::string& key) {
    return needsMark(key) ? std::string(kMarkedKey) + oskit::base64Encode(key) : key;
}

// The key a file key stands for: a marked one's decoded bytes, any other as it is.
std::string keyOf(const std::string& fileKey) {
    if (fileKey.starts_with(kMarkedKey)) {
        std::optional<std::string> key =
            oskit::base64Decode(std::string_view(fileKey).substr(kMarkedKey.size()));
        if (key && needsMark(*key)) {
            return std::move(*key);
        }
    }
    return fileKey;
}

// Where an earlier build may have stored a key that starts with the mark: under its plain text,
// unless that text is the marked form of another key.
std::optional<std::string> earlierFileKeyOf(const std::string& key) {
    if (!key.starts_with(kMarkedKey) || !isStrictUtf8(key) || keyOf(key) != key) {
        return std::nullopt;
    }
    return key;
}

// A value as the suite keeps it: a text when it is UTF-8, else data.
oskit::Value fileValueOf(const std::string& value) {
    return isStrictUtf8(value) ? oskit::Value(value) : oskit::Value::data(value);
}

// The suite's changes that set (or, with none, remove) a key, the key's earlier form gone too.
void addChanges(std::vector<oskit::UserDefaults::Change>& changes, const std::string& key,
                const std::optional<std::string>& value) {
    if (std::optional<std::string> earlier = earlierFileKeyOf(key)) {
        changes.push_back({std::move(*earlier), oskit::Value()});
    }
    changes.push_back({fileKeyOf(key), value ? fileValueOf(*value) : oskit::Value()});
}

}  // namespace

std::optional<std::string> LocalStorage::valueOf(const std::string& fileKey) const {
    if (std::optional<std::string> text = m_defaults.stringForKey(fileKey)) {
        return text;
    }
    oskit::Value value = m_defaults.objectForKey(fileKey);
    return value.isData() ? std::optional(value.bytes()) : std::nullopt;
}

LocalStorage::~LocalStorage() {
    commit();
}

std::string LocalStorage::getItemKeyList() {
    std::vector<std::string> keys = m_defaults.keys();
    for (std::string& key : keys) {
        key = keyOf(key);
    }
    // The size the file has once committed, so that a size read right after a change counts it.
    const std::optional<std::uint64_t> bytes = m_defaults.fileSize();
    return makeStorageKeyList(storageKilobytes(bytes), keys);
}

bool LocalStorage::commit() {
    if (!m_defaults.synchronize()) {
        logMessage(LogError, "LocalStorage::synchronize fail");
        return false;
    }
    return true;
}

void LocalStorage::setItem(const std::string& key, const std::string& value) {
    std::vector<oskit::UserDefaults::Change> changes;
    addChanges(changes, key, value);
    m_defaults.applyChanges(changes);
}

std::string LocalStorage::getItem(const std::string& key, bool& missing) {
    std::optional<std::string> value = valueOf(fileKeyOf(key));
    if (!value) {
        if (std::optional<std::string> earlier = earlierFileKeyOf(key)) {
            value = valueOf(*earlier);
        }
    }
    missing = !value;
    return value ? std::move(*value) : std::string();
}

void LocalStorage::removeItem(const std::string& key) {
    std::vector<oskit::UserDefaults::Change> changes;
    addChanges(changes, key, std::nullopt);
    m_defaults.applyChanges(changes);
}

std::uint64_t LocalStorage::storedUnits() {
    std::uint64_t units = 0;
    for (const std::string& fileKey : m_defaults.keys()) {
        units += storageItemUnits(keyOf(fileKey), valueOf(fileKey).value_or(std::string()));
    }
    return units;
}

std::optional<std::map<std::string, std::string>> LocalStorage::readItems() {
    std::map<std::string, std::string> items;
    for (const std::string& fileKey : m_defaults.keys()) {
        std::optional<std::string> value = valueOf(fileKey);
        if (!value) {
            continue;
        }
        std::string key = keyOf(fileKey);
        // A key under its earlier plain text gives way to the same key marked, as getItem does.
        if (key == fileKey) {
            items.emplace(std::move(key), std::move(*value));
        } else {
            items.insert_or_assign(std::move(key), std::move(*value));
        }
    }
    return items;
}

bool LocalStorage::writeBatch(const StorageBatch& batch) {
    // The batch goes into the suite in one step: a synchronize from another thread (the last one
    // at a stop signal, while this writer is still at work) writes all of it or none. A batch
    // written again after a failure gives the same values.
    std::vector<oskit::UserDefaults::Change> changes;
    changes.reserve(batch.items.size());
    for (const auto& [key, value] : batch.items) {
        addChanges(changes, key, value);
    }
    m_defaults.applyChanges(changes, batch.cleared);
    return commit();
}

std::optional<std::uint64_t> LocalStorage::estimatedFileBytes(std::uint64_t itemBytes,
                                                              bool uncommitted) const {
    // The file is rewritten whole: with changes under way its size is about what the items take.
    return uncommitted ? std::optional(itemBytes) : storageFileBytes(m_path);
}

void LocalStorage::clear() {
    m_defaults.applyChanges({}, true);
}

}  // namespace tavix
