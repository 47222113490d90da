#pragma once

#include <optional>
#include <string>

namespace oskit {

// The keychain's generic-password items: bytes stored under a service and an account name, apart
// from the user defaults so that wiping the defaults leaves them. A program that calls
// useSecretServiceIfRunning keeps them in the desktop's Secret Service when one runs; otherwise,
// and for any item the service fails to take, they live in one file of their own (mode 0600, in a
// folder of mode 0700 under the data directory). An item found in the file while the Secret Service
// is in use moves there. Separate Keychain objects and processes agree.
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

    // Keeps the process's items in the Secret Service from now on if one answers on the session
    // bus within `timeoutSeconds` (never longer: start-up must not wait on a bus), unless
    // $TAVIX_KEYCHAIN is "file". True when it does.
    static bool useSecretServiceIfRunning(double timeoutSeconds = 0.5);
    // Back to the file alone (the default).
    static void useFileOnly();
    static bool usesSecretService();

private:
    std::string m_path;
};

}  // namespace oskit
