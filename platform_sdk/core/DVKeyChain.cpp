/*
 * Keeps one keyed archive per key in the keychain. save replaces the item, load reads it back and
 * deleteKeyData removes it, and each addresses the item by the same pair, with the key as both
 * service and account.
 */
#include "platform_sdk/core/DVKeyChain.h"

#include "oskit/foundation/KeyedArchive.h"
#include "oskit/foundation/Keychain.h"
#include "oskit/foundation/Log.h"

namespace {

// Readable after the device's first unlock.
constexpr const char* kAccessibleAfterFirstUnlock = "ck";

}  // namespace

oskit::Value DVKeyChain::getKeychainQuery(const std::string& key) {
    return oskit::Value::dictionary(
        {{"class", "genp"}, {"svce", key}, {"acct", key}, {"pdmn", kAccessibleAfterFirstUnlock}});
}

void DVKeyChain::save(const std::string& key, const oskit::Value& object) {
    oskit::Keychain keychain;
    // The removal comes first so the add never meets an existing item for the key. If archiving
    // then fails, the old item is already gone and nothing takes its place.
    keychain.remove(key, key);
    std::optional<std::string> archive = oskit::archivedData(object);
    if (!archive) {
        return;
    }
    keychain.add({key, key, kAccessibleAfterFirstUnlock, std::move(*archive)});
}

oskit::Value DVKeyChain::load(const std::string& key) {
    // A missing item and an unreadable archive both give an empty Value, so callers cannot tell
    // them apart. Only the second case is logged.
    std::optional<std::string> data = oskit::Keychain().find(key, key);
    if (!data) {
        return {};
    }
    std::string reason;
    std::optional<oskit::Value> object = oskit::unarchivedValue(*data, &reason);
    if (!object) {
        oskit::nsLog("Unarchive of %s failed: %s", key.c_str(), reason.c_str());
        return {};
    }
    return std::move(*object);
}

void DVKeyChain::deleteKeyData(const std::string& key) {
    oskit::Keychain().remove(key, key);
}
