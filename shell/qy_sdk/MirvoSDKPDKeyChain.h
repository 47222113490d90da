#pragma once

#include <optional>
#include <string>

#include "oskit/foundation/Value.h"

// The device UUID that outlives a reinstallation of the application: one keychain item whose
// service and account are the bundle identifier followed by "01", holding the archive of
// {bundle identifier: UUID}. Keychain failures reach no caller: a failed save leaves no item, a
// failed or unreadable load gives nothing (the caller then makes a new UUID).
class MirvoSDKPDKeyChain {
public:
    // Stores {bundle identifier: uuid}, replacing any earlier item.
    static void keyChainSave(const std::string& uuid);
    // The stored UUID; nothing when there is no item or it holds no text under the bundle id.
    static std::optional<std::string> keyChainLoad();
    static void keyChainDelete();

    // The item's service (and account): getAppBundleID + "01".
    static std::string serviceName();
    // {"class": "genp", "svce": service, "acct": service, "pdmn": "ck"}.
    static oskit::Value getKeychainQuery(const std::string& service);
    // Deletes any item of the service, then adds one with the archive of `object`.
    static void save(const std::string& service, const oskit::Value& object);
    // The unarchived object; nothing when there is none or ("Unarchive of %@ failed: %@") it cannot
    // be read.
    static oskit::Value load(const std::string& service);
    // The item's deletion (`delete:`, a reserved word here).
    static void deleteItem(const std::string& service);
};
