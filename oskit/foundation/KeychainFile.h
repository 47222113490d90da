#pragma once

#include <optional>
#include <string>

#include "oskit/foundation/Keychain.h"

namespace oskit {

// The keychain's items in one JSON file of mode 0600 in a folder of mode 0700, the data Base64
// text: where no Secret Service runs (headless, CI). Every call reads the file afresh and every
// change rewrites it atomically, so separate objects and processes agree. A file that cannot be
// read as the keychain is set aside as "<path>.unreadable" and the keychain starts empty.
class KeychainFile {
public:
    explicit KeychainFile(std::string path) : m_path(std::move(path)) {}

    Keychain::Status add(const Keychain::Item& item);
    std::optional<std::string> find(const std::string& service, const std::string& account) const;
    Keychain::Status update(const std::string& service, const std::string& account, const std::string& data);
    Keychain::Status remove(const std::string& service, const std::string& account);

private:
    std::string m_path;
};

}  // namespace oskit
