#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// One archived object per key in the keychain (a generic-password item whose service and account
// are both the key, readable after first unlock). Failures reach no caller: a failed save leaves no
// item, a failed load gives nothing.
class DVKeyChain {
public:
    // {"class": "genp", "svce": key, "acct": key, "pdmn": "ck"}.
    static oskit::Value getKeychainQuery(const std::string& key);
    // Deletes any item of the key, then adds one with the keyed archive of `object`.
    static void save(const std::string& key, const oskit::Value& object);
    // The unarchived object; nothing when there is no item or ("Unarchive of %@ failed: %@") its
    // archive cannot be read.
    static oskit::Value load(const std::string& key);
    static void deleteKeyData(const std::string& key);
};
