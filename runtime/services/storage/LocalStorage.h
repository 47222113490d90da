#pragma once

#include "oskit/foundation/UserDefaults.h"
#include "runtime/services/storage/StorageBackend.h"

#include <optional>
#include <string>

namespace tavix {

// localStorage in the user-defaults suite named by the game's identification. The suite holds its
// values in memory; a commit synchronizes it (the file is replaced whole, atomically). Any key and
// value is kept byte for byte (see the source for how texts a JSON file cannot hold are stored).
class LocalStorage : public StorageBackend {
public:
    explicit LocalStorage(const std::string& identification)
        : m_identification(identification),
          m_path(oskit::UserDefaults::suitePath(identification)),
          m_defaults(identification) {}
    ~LocalStorage() override;
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    // The same JSON as SqliteStorage's, so the Storage shape's length and key() work here too.
    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    std::string getItem(const std::string& key, bool& missing) override;
    void removeItem(const std::string& key) override;
    void clear() override;
    bool commit() override;
    std::uint64_t storedUnits() override;
    std::optional<std::map<std::string, std::string>> readItems() override;
    bool writeBatch(const StorageBatch& batch) override;
    std::optional<std::uint64_t> estimatedFileBytes(std::uint64_t itemBytes, bool uncommitted) const override;

private:
    // The value under a key as the suite's file names it; none when missing or of another kind.
    std::optional<std::string> valueOf(const std::string& fileKey) const;

    std::string m_identification;
    const std::string m_path;
    oskit::UserDefaults m_defaults;
};

}  // namespace tavix
