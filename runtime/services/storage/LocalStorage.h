#pragma once

#include "oskit/foundation/UserDefaults.h"
#include "runtime/services/storage/StorageBackend.h"

namespace tavix {

// localStorage in the user-defaults suite named by the game's identification. Every change is
// synchronized before the call returns.
class LocalStorage : public StorageBackend {
public:
    explicit LocalStorage(const std::string& identification) : m_defaults(identification) {}

    // A suite lists no keys here: logs and gives an empty text.
    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    std::string getItem(const std::string& key, bool& missing) override;
    void removeItem(const std::string& key) override;
    void clear() override;

private:
    void synchronize();

    oskit::UserDefaults m_defaults;
};

}  // namespace tavix
