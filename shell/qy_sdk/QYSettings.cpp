/*
 * Builds QYSettings from a dictionary and keeps one process-wide copy behind a mutex. current()
 * fills that copy on its first call from the bundle's Settings.plist, setCurrent replaces it, and
 * reset clears it so the next current() reads the file again. Values go in and out by copy, so
 * each caller holds a snapshot.
 */
#include "shell/qy_sdk/QYSettings.h"

#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/UrlForLog.h"
#include "platform_sdk/core/DVSettings.h"

#include <mutex>
#include <optional>

namespace {

std::mutex g_mutex;
// Empty means not yet loaded, or cleared by reset. It is guarded by g_mutex.
std::optional<QYSettings> g_current;

}  // namespace

QYSettings QYSettings::fromDictionary(const oskit::Value& dictionary) {
    QYSettings settings;
    if (dictionary["OperatorOrigin"].isString()) {
        std::string origin = dictionary["OperatorOrigin"].string();
        while (origin.size() > 1 && origin.back() == '/') {
            origin.pop_back();
        }
        if (DVSettings::isOrigin(origin)) {
            settings.operatorOrigin = origin;
        } else {
            oskit::nsLog("QYSettings: OperatorOrigin \"%s\" is no http(s)://host origin; using %s",
                         oskit::urlForLog(origin).c_str(), settings.operatorOrigin.c_str());
        }
    }
    // Only a number entry is read; an entry of any other kind leaves the default.
    if (dictionary["AllowPlainHttp"].isNumber()) {
        settings.allowPlainHttp = dictionary["AllowPlainHttp"].boolValue();
    }
    if (dictionary["CAFile"].isString()) {
        settings.caFile = dictionary["CAFile"].string();
    }
    // Zero, negative and non-number values keep the default, here and in the two checks below.
    if (dictionary["RequestTimeout"].isNumber() && dictionary["RequestTimeout"].doubleValue() > 0) {
        settings.requestTimeout = dictionary["RequestTimeout"].doubleValue();
    }
    if (dictionary["MaxRequestSeconds"].isNumber() && dictionary["MaxRequestSeconds"].doubleValue() > 0) {
        settings.maxRequestSeconds = dictionary["MaxRequestSeconds"].doubleValue();
    }
    if (dictionary["MaxReplyBytes"].isNumber() && dictionary["MaxReplyBytes"].integerValue() > 0) {
        settings.maxReplyBytes = static_cast<std::size_t>(dictionary["MaxReplyBytes"].integerValue());
    }
    return settings;
}

QYSettings QYSettings::current() {
    std::lock_guard lock(g_mutex);
    if (!g_current) {
        const oskit::Bundle main = oskit::Bundle::main();
        auto file = main.pathForResource("Settings", "plist");
        auto values = file ? oskit::propertyListFromFile(*file) : std::nullopt;
        // A missing or unreadable file gives the defaults. The result is stored, so the file is
        // not read again until reset.
        g_current = values ? fromDictionary((*values)["Operator"]) : QYSettings();
    }
    return *g_current;
}

void QYSettings::setCurrent(QYSettings settings) {
    std::lock_guard lock(g_mutex);
    g_current = std::move(settings);
}

void QYSettings::reset() {
    std::lock_guard lock(g_mutex);
    g_current.reset();
}

bool QYSettings::permitsUrl(const std::string& url) const {
    return url.rfind("https://", 0) == 0 || (allowPlainHttp && url.rfind("http://", 0) == 0);
}
