/*
 * Reads single settings from the main bundle's Info.plist and answers whether the bundle registers
 * a given URL name or scheme. The four text readers go through infoText, which turns any missing
 * or non-text entry into the empty string. The two URL checks go through anyURLType, which walks
 * the "CFBundleURLTypes" array with the caller's test and stops at the first entry that passes.
 */
#include "shell/qy_sdk/QYAppInfoHelper.h"

#include "oskit/foundation/Bundle.h"

using oskit::Value;

namespace {

// The bundle caches its Info.plist (re-read when the file changes), so no cache of our own.
std::string infoText(const char* key) {
    const oskit::Bundle bundle = oskit::Bundle::main();
    const Value& value = bundle.objectForInfoDictionaryKey(key);
    // A number or dictionary under the key also reads as empty text, not as its description.
    return value.isString() ? value.string() : std::string();
}

template <typename Predicate>
bool anyURLType(Predicate matches) {
    const oskit::Bundle bundle = oskit::Bundle::main();
    for (const Value& type : bundle.objectForInfoDictionaryKey("CFBundleURLTypes").array()) {
        if (matches(type)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string QYAppInfoHelper::getAppDisplayName() {
    return infoText("CFBundleDisplayName");
}

std::string QYAppInfoHelper::getAppBundleID() {
    return infoText("CFBundleIdentifier");
}

std::string QYAppInfoHelper::getBundleVersion() {
    return infoText("CFBundleVersion");
}

std::string QYAppInfoHelper::getBundleShortVersion() {
    return infoText("CFBundleShortVersionString");
}

bool QYAppInfoHelper::isRegisteredURLIdentifier(const std::string& identifier) {
    return anyURLType([&](const Value& type) {
        // isString is tested first, so an entry without a text name never matches, even when the
        // identifier asked for is empty.
        return type["CFBundleURLName"].isString() && type["CFBundleURLName"].string() == identifier;
    });
}

bool QYAppInfoHelper::isRegisteredURLScheme(const std::string& scheme) {
    return anyURLType([&](const Value& type) {
        for (const Value& listed : type["CFBundleURLSchemes"].array()) {
            if (listed.isString() && listed.string() == scheme) {
                return true;
            }
        }
        return false;
    });
}
