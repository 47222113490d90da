#pragma once

#include "oskit/foundation/UserDefaults.h"
#include "runtime/services/storage/StorageBackend.h"

namespace tavix {

// localStorage in the user-defaults suite named by the game's identification. Every change is
// synchronized before the call returns.
class LocalStorage : public StorageBackend {
public:
    explicit LocalStorage(const std::string& identification)
        : m_identification(identification), m_defaults(identification) {}

    // The same JSON as SqliteStorage's, so the Storage shape's length and key() work here too.
    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    std::string getItem(const std::string& key, bool& missing) override;
    void removeItem(const std::string& key) override;
    void clear() override;
    std::uint64_t storedUnits() override;

private:
    void synchronize();

    std::string m_identification;
    oskit::UserDefaults m_defaults;
};

}  // namespace tavix
