#pragma once

#include "runtime/services/storage/StorageBackend.h"
#include "runtime/services/storage/StorageWriter.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tavix {

// localStorage as the main thread sees it: every item in memory, read from the back end when it
// opens, so that reads and changes never wait for the disk; the changes since the last commit()
// make one batch, which commit() hands to a StorageWriter. A store that cannot be read answers
// every get as missing and drops changes, as its back end's failing statements would.
// Main thread only.
class BufferedStorage {
public:
    explicit BufferedStorage(std::unique_ptr<StorageBackend> backend);
    // close(kCloseTimeout).
    ~BufferedStorage();
    BufferedStorage(const BufferedStorage&) = delete;
    BufferedStorage& operator=(const BufferedStorage&) = delete;

    static constexpr std::chrono::milliseconds kCloseTimeout{1500};

    // The key list as the back end gives it (StorageKeyList), its size the file's once written.
    std::string getItemKeyList();
    void setItem(const std::string& key, const std::string& value);
    // `missing` is set when the key has no value (the text is then empty).
    std::string getItem(const std::string& key, bool& missing) const;
    void removeItem(const std::string& key);
    void clear();
    // The UTF-16 code units of every key and value (what the quota counts).
    std::uint64_t storedUnits() const;

    // Hands the changes since the last commit to the writer; the disk is written on its thread.
    void commit();
    // commit, and waits up to `timeout` for every change to be on the disk (StorageWriter::flush).
    bool flush(std::chrono::milliseconds timeout);
    // flush, then the writer ends; later changes are dropped.
    bool close(std::chrono::milliseconds timeout);
    // Whether a change is not on the disk yet.
    bool hasUncommittedChanges() const;

private:
    std::map<std::string, std::string> m_items;
    // The bytes of every key and value held.
    std::uint64_t m_itemBytes = 0;
    StorageBatch m_batch;
    bool m_readable = false;
    bool m_closed = false;
    // What the key list of a store that cannot be read is.
    std::string m_unreadableKeyList;
    std::unique_ptr<StorageWriter> m_writer;
};

}  // namespace tavix
