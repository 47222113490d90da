/*
 * Keeps a whole localStorage in a std::map on the main thread and gathers changes into a
 * StorageBatch, which commit() passes to a StorageWriter. m_itemBytes follows the key and value
 * bytes held, so the key list can estimate the file size without walking the map; storedUnits
 * walks the map each time. If the back end's items cannot be read, every setter returns early and
 * the key list is the text read at construction.
 */
#include "runtime/services/storage/BufferedStorage.h"

#include "runtime/core/Log.h"
#include "runtime/services/storage/StorageKeyList.h"

#include <utility>
#include <vector>

namespace tavix {

BufferedStorage::BufferedStorage(std::unique_ptr<StorageBackend> backend) {
    if (std::optional<std::map<std::string, std::string>> items = backend->readItems()) {
        m_items = std::move(*items);
        m_readable = true;
        for (const auto& [key, value] : m_items) {
            m_itemBytes += key.size() + value.size();
        }
    } else {
        m_unreadableKeyList = backend->getItemKeyList();
    }
    // The back end is moved into the writer only after the constructor's reads are done.
    m_writer = std::make_unique<StorageWriter>(std::move(backend));
}

BufferedStorage::~BufferedStorage() {
    close(kCloseTimeout);
}

std::string BufferedStorage::getItemKeyList() {
    if (!m_readable) {
        return m_unreadableKeyList;
    }
    std::vector<std::string> keys;
    keys.reserve(m_items.size());
    for (const auto& item : m_items) {
        keys.push_back(item.first);
    }
    const std::optional<std::uint64_t> bytes =
        m_writer->backend().estimatedFileBytes(m_itemBytes, hasUncommittedChanges());
    return makeStorageKeyList(storageKilobytes(bytes), keys);
}

void BufferedStorage::setItem(const std::string& key, const std::string& value) {
    if (!m_readable || m_closed) {
        return;
    }
    // try_emplace yields the existing entry or a new empty one. For a replacement, the old bytes
    // are taken off first: replacing "a"="xyz" with "a"="q" subtracts 4 and adds 2.
    auto [item, added] = m_items.try_emplace(key);
    m_itemBytes -= added ? 0 : key.size() + item->second.size();
    item->second = value;
    m_itemBytes += key.size() + value.size();
    m_batch.items.insert_or_assign(key, value);
}

std::string BufferedStorage::getItem(const std::string& key, bool& missing) const {
    const auto item = m_items.find(key);
    // This does not check m_readable. An unreadable store's map stays empty, so every key reads as
    // missing.
    missing = item == m_items.end();
    return missing ? std::string() : item->second;
}

void BufferedStorage::removeItem(const std::string& key) {
    if (!m_readable || m_closed) {
        return;
    }
    if (const auto item = m_items.find(key); item != m_items.end()) {
        m_itemBytes -= key.size() + item->second.size();
        m_items.erase(item);
    }
    // Recorded even when the key was not there: this batch cannot know what a failed earlier
    // batch still waiting in the writer holds.
    m_batch.items.insert_or_assign(key, std::nullopt);
}

void BufferedStorage::clear() {
    if (!m_readable || m_closed) {
        return;
    }
    m_items.clear();
    m_itemBytes = 0;
    // Per-key changes not yet committed are discarded. They are replaced by a batch built as
    // {true, {}}, which the next commit submits.
    m_batch = StorageBatch{true, {}};
}

std::uint64_t BufferedStorage::storedUnits() const {
    std::uint64_t units = 0;
    for (const auto& [key, value] : m_items) {
        units += storageItemUnits(key, value);
    }
    return units;
}

void BufferedStorage::commit() {
    if (!m_batch.empty()) {
        // std::exchange leaves an empty batch behind, so each change is submitted only once.
        m_writer->submit(std::exchange(m_batch, StorageBatch{}));
    }
}

bool BufferedStorage::flush(std::chrono::milliseconds timeout) {
    commit();
    return m_writer->flush(timeout);
}

bool BufferedStorage::close(std::chrono::milliseconds timeout) {
    if (m_closed) {
        // A second close only reports whether the writer is idle; it does not flush or wait again.
        return !m_writer->busy();
    }
    m_closed = true;
    commit();
    return m_writer->close(timeout);
}

bool BufferedStorage::hasUncommittedChanges() const {
    return !m_batch.empty() || m_writer->busy();
}

}  // namespace tavix
