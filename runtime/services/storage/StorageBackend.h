#pragma once

#include "runtime/services/storage/StorageBatch.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tavix {

// Where localStorage keeps its keys and values: a sqlite file (SqliteStorage) or a user-defaults
// suite (LocalStorage). Texts are WTF-8 (runtime/core/Utf.h: UTF-8 that keeps lone surrogates) and
// may hold NULs; each back end gives back exactly the bytes it was given. A set, remove or clear is
// seen by the back end's reads when it returns and reaches the disk at the next commit, all the
// changes since the last one in one atomic step; a back end commits what is left when it closes.
// The running game reaches a back end through BufferedStorage, which serves reads from memory and
// writes on a thread of its own: there the back end is used by that thread only, except for
// estimatedFileBytes and stopWaiting.
class StorageBackend {
public:
    virtual ~StorageBackend() = default;

    // The key list as a JSON object text, or an empty text where the back end has none.
    virtual std::string getItemKeyList() = 0;
    virtual void setItem(const std::string& key, const std::string& value) = 0;
    // `missing` is set when the key has no value (the text is then empty).
    virtual std::string getItem(const std::string& key, bool& missing) = 0;
    virtual void removeItem(const std::string& key) = 0;
    virtual void clear() = 0;
    // Writes the changes since the last commit to the disk at once; false (with the changes still
    // seen by reads, for a later commit) when that failed.
    virtual bool commit() = 0;
    // The UTF-16 code units of every key and value stored (what the quota counts).
    virtual std::uint64_t storedUnits() = 0;

    // Every item stored; none when the store cannot be read (no file opened, a damaged one).
    virtual std::optional<std::map<std::string, std::string>> readItems() = 0;
    // Makes the batch's changes and commits them in one atomic step: true when they are on the
    // disk, false when the stored items are still those before the batch.
    virtual bool writeBatch(const StorageBatch& batch) = 0;
    // The size the store's file has, or will have once the changes are written, as the key list
    // gives it, for items of `itemBytes` bytes in all; none when the file cannot be examined. Safe
    // from any thread.
    virtual std::optional<std::uint64_t> estimatedFileBytes(std::uint64_t itemBytes,
                                                            bool uncommitted) const = 0;
    // From any thread: a wait for another program's lock on the file gives up at once, now and
    // from now on (the store is closing).
    virtual void stopWaiting() {}
};

}  // namespace tavix
