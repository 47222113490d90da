/*
 * Reads the channel SDK's settings from a property-list dictionary, keeping each default whose
 * entry is missing, of the wrong kind or out of range, and keeps one process-wide copy behind a
 * mutex. current() loads that copy from the main bundle on first use; setCurrent replaces it, and
 * reset empties it so that the next current() reads the bundle again. current() returns a copy, so
 * a later setCurrent does not change settings already handed out. permitsUrl decides whether a
 * request URL may be used under these settings.
 */
#include "channel_sdk/ChannelSDKSettings.h"

#include <mutex>
#include <optional>

#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/UrlForLog.h"

namespace {

std::mutex g_mutex;
// Empty until the first current() or setCurrent(); it is only read or written while g_mutex is
// held.
std::optional<ChannelSDKSettings> g_current;

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

ChannelSDKSettings ChannelSDKSettings::fromDictionary(const oskit::Value& dictionary) {
    ChannelSDKSettings settings;
    // Only a non-empty string replaces the field; a number or an empty text leaves the default in
    // place.
    const auto text = [&](const char* key, std::string& field) {
        if (dictionary[key].isString() && !dictionary[key].string().empty()) {
            field = dictionary[key].string();
        }
    };
    std::string origin;
    text("ServerOrigin", origin);
    while (origin.size() > 1 && origin.back() == '/') {
        origin.pop_back();
    }
    if (startsWith(origin, "https://") || startsWith(origin, "http://")) {
        settings.serverOrigin = origin;
    } else if (!origin.empty()) {
        oskit::nsLog("ChannelSDKSettings: ServerOrigin \"%s\" is no http(s) origin; using %s",
                     oskit::urlForLog(origin).c_str(), settings.serverOrigin.c_str());
    }
    // Only a number is read here, so a string value leaves plain http off.
    if (dictionary["AllowPlainHttp"].isNumber()) {
        settings.allowPlainHttp = dictionary["AllowPlainHttp"].boolValue();
    }
    text("CAFile", settings.caFile);
    text("ConfigName", settings.configName);
    text("ConfigKey", settings.configKey);
    // A zero or negative time keeps the default, as does a value that is not a number.
    if (dictionary["RequestTimeout"].isNumber() && dictionary["RequestTimeout"].doubleValue() > 0) {
        settings.requestTimeout = dictionary["RequestTimeout"].doubleValue();
    }
    if (dictionary["MaxRequestSeconds"].isNumber() && dictionary["MaxRequestSeconds"].doubleValue() > 0) {
        settings.maxRequestSeconds = dictionary["MaxRequestSeconds"].doubleValue();
    }
    return settings;
}

ChannelSDKSettings ChannelSDKSettings::current() {
    std::lock_guard lock(g_mutex);
    if (!g_current) {
        const oskit::Bundle main = oskit::Bundle::main();
        auto file = main.pathForResource("Settings", "plist");
        auto values = file ? oskit::propertyListFromFile(*file) : std::nullopt;
        // The outcome is stored even when it is the defaults, so the bundle is read at most once
        // until reset().
        g_current = values ? fromDictionary((*values)["ChannelSDK"]) : ChannelSDKSettings();
    }
    return *g_current;
}

void ChannelSDKSettings::setCurrent(ChannelSDKSettings settings) {
    std::lock_guard lock(g_mutex);
    g_current = std::move(settings);
}

void ChannelSDKSettings::reset() {
    std::lock_guard lock(g_mutex);
    g_current.reset();
}

bool ChannelSDKSettings::permitsUrl(const std::string& url) const {
    return startsWith(url, "https://") || (allowPlainHttp && startsWith(url, "http://"));
}
