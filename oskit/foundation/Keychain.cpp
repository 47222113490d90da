/*
 * Routes each keychain call either to the Secret Service store or to the private file, chosen once
 * per process by a shared flag. Every public operation holds one recursive lock for its whole
 * look-up-then-change sequence. When the service is in use, find also moves file items into the
 * service, so a plain lookup can rewrite the file. add and update call find while already holding
 * the lock.
 */
#include "oskit/foundation/Keychain.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/KeychainFile.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/SecretServiceStore.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace oskit {

namespace {

// Process-wide choice read by every Keychain object; false until useSecretServiceIfRunning finds
// the service.
std::atomic<bool> g_secretService{false};
// Keeps one object's look-up-then-change steps whole against another's.
std::recursive_mutex g_keychainMutex;

using Result = SecretServiceStore::Result;

}  // namespace

Keychain::Keychain(std::string filePath) : m_path(std::move(filePath)) {}

std::string Keychain::defaultPath() {
    return AppPaths::dataDirectory() + "/Keychains/keychain.json";
}

bool Keychain::useSecretServiceIfRunning(double timeoutSeconds) {
    const char* choice = std::getenv("TAVIX_KEYCHAIN");
    // The && short-circuits, so when the variable is "file" the bus is never asked and no timeout
    // is spent.
    const bool running = !(choice && std::string_view(choice) == "file") && SecretServiceStore::isRunning(timeoutSeconds);
    g_secretService = running;
    nsLog("Keychain: items are kept %s", running ? "in the desktop's Secret Service" : "in a private file");
    return running;
}

void Keychain::useFileOnly() {
    g_secretService = false;
}

bool Keychain::usesSecretService() {
    return g_secretService;
}

Keychain::Status Keychain::add(const Item& item) {
    if (item.service.empty() && item.account.empty()) {
        return Param;
    }
    // The mutex is recursive because find, called below with this lock held, takes it again.
    std::lock_guard lock(g_keychainMutex);
    if (!usesSecretService()) {
        return KeychainFile(m_path).add(item);
    }
    if (find(item.service, item.account)) {
        return DuplicateItem;
    }
    // If the service refuses the item it still lands in the file, which does its own duplicate
    // check.
    if (SecretServiceStore(m_path).store(item.service, item.account, item.data) == Result::Done) {
        return Success;
    }
    return KeychainFile(m_path).add(item);
}

Keychain::Status Keychain::copyMatching(const std::string& service, const std::string& account,
                                        std::string& data) const {
    auto found = find(service, account);
    if (!found) {
        return ItemNotFound;
    }
    data = std::move(*found);
    return Success;
}

std::optional<std::string> Keychain::find(const std::string& service, const std::string& account) const {
    std::lock_guard lock(g_keychainMutex);
    KeychainFile file(m_path);
    if (!usesSecretService()) {
        return file.find(service, account);
    }
    SecretServiceStore secrets(m_path);
    std::string data;
    const Result looked = secrets.lookup(service, account, data);
    if (looked == Result::Done) {
        return data;
    }
    auto kept = file.find(service, account);
    // An item the file kept (an earlier run without the service) moves to the service.
    if (kept && looked == Result::NotFound && secrets.store(service, account, *kept) == Result::Done) {
        file.remove(service, account);
    }
    // Only a NotFound answer triggers the move. On any other lookup failure the item stays in the
    // file and is still returned.
    return kept;
}

Keychain::Status Keychain::update(const std::string& service, const std::string& account, const std::string& data) {
    std::lock_guard lock(g_keychainMutex);
    // find may first move a file copy into the service. When the item is absent or the service
    // store fails, the file's own update decides, giving ItemNotFound if the file lacks it.
    if (usesSecretService() && find(service, account)) {
        if (SecretServiceStore(m_path).store(service, account, data) == Result::Done) {
            KeychainFile(m_path).remove(service, account);
            return Success;
        }
    }
    return KeychainFile(m_path).update(service, account, data);
}

Keychain::Status Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(g_keychainMutex);
    const bool fromService =
        usesSecretService() && SecretServiceStore(m_path).clear(service, account) == Result::Done;
    const Status fromFile = KeychainFile(m_path).remove(service, account);
    // Success whenever the service reported Done, even if the file had no copy; otherwise the
    // file's status, e.g. ItemNotFound.
    return fromService ? Success : fromFile;
}

}  // namespace oskit
