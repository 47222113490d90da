#pragma once

#include <optional>
#include <string>

namespace oskit {

// The keychain's generic-password items: bytes stored under a service and an account name, kept
// in one file of their own (mode 0600, in a folder of mode 0700 under the data directory), apart
// from the user defaults so that wiping the defaults leaves them. Every call reads the file afresh
// and every change rewrites it atomically, so separate Keychain objects and processes agree.
class Keychain {
public:
    // The platform's result codes.
    enum Status : int {
        Success = 0,
        Param = -50,
        IoFailure = -36,
        DuplicateItem = -25299,
        ItemNotFound = -25300,
    };

    struct Item {
        std::string service;
        std::string account;
        // When the item may be read ("ck": after first unlock); kept, not enforced.
        std::string accessible;
        std::string data;
    };

    explicit Keychain(std::string filePath = defaultPath());

    // AppPaths::dataDirectory() + "/Keychains/keychain.json".
    static std::string defaultPath();

    // Adds an item; DuplicateItem when one with the same service and account exists.
    Status add(const Item& item);
    // The data of the item with this service and account.
    Status copyMatching(const std::string& service, const std::string& account, std::string& data) const;
    std::optional<std::string> find(const std::string& service, const std::string& account) const;
    // Replaces the data of an existing item.
    Status update(const std::string& service, const std::string& account, const std::string& data);
    Status remove(const std::string& service, const std::string& account);

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace oskit
