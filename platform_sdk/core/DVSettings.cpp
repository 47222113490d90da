/*
 * Builds the SDK's settings from a property-list dictionary over the compiled-in defaults and
 * keeps one process-wide copy behind a mutex: current() loads it from the main bundle's
 * Settings.plist on first use, setCurrent replaces it, and reset forgets it so the next current()
 * reads the bundle again. The instance methods check a URL's scheme against the plain-http switch
 * and cut the host out of the origin.
 */
#include "platform_sdk/core/DVSettings.h"

#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/UrlForLog.h"

#include <mutex>
#include <optional>

namespace {

// Guards g_current; current() hands out a copy, so a caller keeps its settings across a later
// setCurrent.
std::mutex g_mutex;
std::optional<DVSettings> g_current;

bool startsWith(const std::string& text, const char* prefix) {
    // rfind starting at 0 only matches at position 0, so this is a plain prefix test.
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool DVSettings::isOrigin(const std::string& origin) {
    std::string rest;
    if (startsWith(origin, "https://")) {
        rest = origin.substr(8);
    } else if (startsWith(origin, "http://")) {
        rest = origin.substr(7);
    } else {
        return false;
    }
    if (rest.empty()) {
        return false;
    }
    // '/', '?', '@' and the like are refused, so any path, query or user part makes the text no
    // origin.
    for (char c : rest) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

DVSettings DVSettings::fromDictionary(const oskit::Value& dictionary) {
    DVSettings settings;
    const auto text = [&](const char* key, std::string& field) {
        if (dictionary[key].isString()) {
            field = dictionary[key].string();
        }
    };
    std::string origin;
    text("PlatformOrigin", origin);
    if (!origin.empty()) {
        while (origin.size() > 1 && origin.back() == '/') {
            origin.pop_back();
        }
        if (isOrigin(origin)) {
            settings.platformOrigin = origin;
        } else {
            oskit::nsLog("DVSettings: PlatformOrigin \"%s\" is no http(s)://host origin; using %s",
                         oskit::urlForLog(origin).c_str(), settings.platformOrigin.c_str());
        }
    }
    // Only a value isNumber() accepts is read; anything else leaves plain http refused.
    if (dictionary["AllowPlainHttp"].isNumber()) {
        settings.allowPlainHttp = dictionary["AllowPlainHttp"].boolValue();
    }
    text("CAFile", settings.caFile);
    text("WebPageKey", settings.webPageKey);
    text("TaskPageKey", settings.taskPageKey);
    text("ChatPageURL", settings.chatPageURL);
    text("ChannelConfigKey", settings.channelConfigKey);
    text("ChannelConfigName", settings.channelConfigName);
    const auto seconds = [&](const char* key, double& field) {
        // Zero, negative or non-number values leave the default in place.
        if (dictionary[key].isNumber() && dictionary[key].doubleValue() > 0) {
            field = dictionary[key].doubleValue();
        }
    };
    seconds("EncodedRequestTimeout", settings.encodedRequestTimeout);
    seconds("MaxRequestSeconds", settings.maxRequestSeconds);
    seconds("WebPageTimeout", settings.webPageTimeout);
    return settings;
}

DVSettings DVSettings::current() {
    std::lock_guard lock(g_mutex);
    if (!g_current) {
        const oskit::Bundle main = oskit::Bundle::main();
        auto file = main.pathForResource("Settings", "plist");
        auto values = file ? oskit::propertyListFromFile(*file) : std::nullopt;
        g_current = values ? fromDictionary((*values)["Platform"]) : DVSettings();
    }
    return *g_current;
}

void DVSettings::setCurrent(DVSettings settings) {
    std::lock_guard lock(g_mutex);
    g_current = std::move(settings);
}

void DVSettings::reset() {
    std::lock_guard lock(g_mutex);
    g_current.reset();
}

bool DVSettings::permitsUrl(const std::string& url) const {
    return startsWith(url, "https://") || (allowPlainHttp && startsWith(url, "http://"));
}

std::string DVSettings::platformHost() const {
    const std::size_t start = platformOrigin.find("://");
    std::string host = start == std::string::npos ? platformOrigin : platformOrigin.substr(start + 3);
    if (!host.empty() && host.front() == '[') {
        return host.substr(0, host.find(']') + 1);
    }
    return host.substr(0, host.find(':'));
}
