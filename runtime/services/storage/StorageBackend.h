#pragma once

#include <cstdint>
#include <string>

namespace tavix {

// Where localStorage keeps its keys and values: a sqlite file (SqliteStorage) or a user-defaults
// suite (LocalStorage). Texts are WTF-8 (runtime/core/Utf.h: UTF-8 that keeps lone surrogates) and
// may hold NULs; each back end gives back exactly the bytes it was given. A set, remove or clear is
// seen by the back end's reads when it returns and reaches the disk at the next commit, all the
// changes since the last one in one atomic step; a back end commits what is left when it closes.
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
};

}  // namespace tavix
