#pragma once

#include <string>

namespace oskit {

// Keychain items in the desktop's Secret Service (through libsecret), in its default collection,
// each found by the keychain it belongs to, its service and its account. Every call gives up
// after a few seconds (a locked keyring that wants a password, a bus that does not answer) and
// reports Failed, so the caller can fall back to its file.
class SecretServiceStore {
public:
    enum class Result { Done, NotFound, Failed };

    // True when a Secret Service owns its name on the session bus, asked within `timeoutSeconds`.
    // Without a session bus address it answers false at once; it never starts a bus or a service.
    static bool isRunning(double timeoutSeconds);

    // `keychain` names the keychain (its file path), so that two data folders keep apart.
    explicit SecretServiceStore(std::string keychain) : m_keychain(std::move(keychain)) {}

    // Creates the item or replaces its data.
    Result store(const std::string& service, const std::string& account, const std::string& data);
    Result lookup(const std::string& service, const std::string& account, std::string& data);
    Result clear(const std::string& service, const std::string& account);

private:
    std::string m_keychain;
};

}  // namespace oskit
