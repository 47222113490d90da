#include "shell/qy_sdk/PreservationData.h"

#include "oskit/foundation/UserDefaults.h"
#include "platform_sdk/core/DVKeyChain.h"

using oskit::Value;

namespace {

// The keychain item that holds the login token in place of the defaults.
constexpr const char* kTokenItem = "qy_sdk.session.QYToken";

oskit::UserDefaults standardDefaults() {
    return oskit::UserDefaults(oskit::UserDefaults::standardSuiteName());
}

bool isSecret(const std::string& key) {
    return key == PreservationData::kToken;
}

// A token an earlier version kept in the defaults moves to the keychain; a keychain value is
// newer than such a copy and is never overwritten by it.
void moveTokenOutOfDefaults() {
    oskit::UserDefaults defaults = standardDefaults();
    if (!defaults.hasObjectForKey(PreservationData::kToken)) {
        return;
    }
    if (DVKeyChain::load(kTokenItem).isAbsent()) {
        DVKeyChain::save(kTokenItem, defaults.objectForKey(PreservationData::kToken));
    }
    defaults.removeObjectForKey(PreservationData::kToken);
    defaults.synchronize();
}

}  // namespace

Value PreservationData::loginText(const Value& value) {
    return value.isString() || value.isInteger() ? Value(value.description()) : Value();
}

void PreservationData::saveNSStringValueWith(const Value& value, const std::string& key) {
    saveNSStringValues({{key, value}});
}

void PreservationData::saveNSStringValues(const std::vector<std::pair<std::string, Value>>& entries) {
    oskit::UserDefaults defaults = standardDefaults();
    for (const auto& [key, value] : entries) {
        if (isSecret(key)) {
            moveTokenOutOfDefaults();
            if (value.isAbsent()) {
                DVKeyChain::deleteKeyData(kTokenItem);
            } else {
                DVKeyChain::save(kTokenItem, value);
            }
        } else if (value.isAbsent()) {
            defaults.removeObjectForKey(key);
        } else {
            defaults.setObject(key, value);
        }
    }
    // Written through at once: nothing here writes the defaults back on a schedule of its own.
    defaults.synchronize();
}

Value PreservationData::loadNSStringValueWithKey(const std::string& key) {
    if (isSecret(key)) {
        moveTokenOutOfDefaults();
        return DVKeyChain::load(kTokenItem);
    }
    return standardDefaults().objectForKey(key);
}

void PreservationData::removeNSStringValueWithKey(const std::string& key) {
    saveNSStringValueWith(Value(), key);
}
