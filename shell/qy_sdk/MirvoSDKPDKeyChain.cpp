/*
 * Keeps one device UUID in the keychain and forwards all storage to DVKeyChain's helpers. Save,
 * load and delete all address the service that serviceName() builds, so they always act on the
 * same item, and the UUID is filed under the bundle identifier inside it.
 */
#include "shell/qy_sdk/MirvoSDKPDKeyChain.h"

#include "platform_sdk/core/DVKeyChain.h"
#include "shell/qy_sdk/QYAppInfoHelper.h"

// The item has the platform SDK's shape (service and account alike, readable after first unlock),
// so both share one keychain layer.

std::string MirvoSDKPDKeyChain::serviceName() {
    return QYAppInfoHelper::getAppBundleID() + "01";
}

void MirvoSDKPDKeyChain::keyChainSave(const std::string& uuid) {
    oskit::Value entry;
    entry.set(QYAppInfoHelper::getAppBundleID(), uuid);
    save(serviceName(), entry);
}

std::optional<std::string> MirvoSDKPDKeyChain::keyChainLoad() {
    const oskit::Value item = load(serviceName());
    const oskit::Value& uuid = item[QYAppInfoHelper::getAppBundleID()];
    // A missing item and a non-text entry under the bundle id both give nothing, which leads the
    // caller to make a new UUID.
    if (!uuid.isString()) {
        return std::nullopt;
    }
    return uuid.string();
}

void MirvoSDKPDKeyChain::keyChainDelete() {
    deleteItem(serviceName());
}

oskit::Value MirvoSDKPDKeyChain::getKeychainQuery(const std::string& service) {
    return DVKeyChain::getKeychainQuery(service);
}

void MirvoSDKPDKeyChain::save(const std::string& service, const oskit::Value& object) {
    DVKeyChain::save(service, object);
}

oskit::Value MirvoSDKPDKeyChain::load(const std::string& service) {
    return DVKeyChain::load(service);
}

void MirvoSDKPDKeyChain::deleteItem(const std::string& service) {
    DVKeyChain::deleteKeyData(service);
}
