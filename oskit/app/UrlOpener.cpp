/*
 * Routes URLs by scheme through one registry guarded by a single mutex. schemeOf extracts and
 * lowers a scheme; canOpenURL and openURL look it up among http(s), installed and own schemes;
 * handBack posts a URL to the application entry on a run loop. Registration keys are lowered the
 * same way, so lookups ignore case. openURL copies what it will call under the lock and calls it
 * after releasing the lock, so a callee may open URLs again.
 */
#include "oskit/app/UrlOpener.h"

#include "oskit/foundation/AsciiCase.h"

namespace oskit {

UrlOpener& UrlOpener::shared() {
    // Never destroyed: hand-backs may be posted while the process exits.
    static UrlOpener* opener = new UrlOpener();
    return *opener;
}

std::string UrlOpener::schemeOf(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return std::string();
    }
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = asciiLower(url[i]);
        // RFC 3986: an ASCII letter, then letters, digits, "+", "-" and ".".
        const bool letter = c >= 'a' && c <= 'z';
        // Digits, "+", "-" and "." pass only after the first character.
        if (!(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) {
            return std::string();
        }
        scheme.push_back(c);
    }
    return scheme;
}

namespace {
bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}
}  // namespace

void UrlOpener::registerScheme(const std::string& scheme) {
    registerScheme(scheme, nullptr);
}

// A null app still marks the scheme installed: canOpenURL counts it, while openURL only records
// the URL.
void UrlOpener::registerScheme(const std::string& scheme, App app) {
    std::lock_guard lock(m_mutex);
    m_schemes[asciiLowered(scheme)] = std::move(app);
}

void UrlOpener::unregisterScheme(const std::string& scheme) {
    std::lock_guard lock(m_mutex);
    m_schemes.erase(asciiLowered(scheme));
}

void UrlOpener::registerOwnScheme(const std::string& scheme) {
    std::lock_guard lock(m_mutex);
    m_ownSchemes.insert(asciiLowered(scheme));
}

bool UrlOpener::canOpenURL(const std::string& url) const {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    return isWebScheme(scheme) || m_schemes.count(scheme) > 0 || m_ownSchemes.count(scheme) > 0;
}

// An own scheme wins over an installed app. An http(s) URL with a hook returns the hook's answer.
// Every other case returns canOpenURL's answer, computed before the lock is taken.
bool UrlOpener::openURL(const std::string& url) {
    const bool opens = canOpenURL(url);
    const std::string scheme = schemeOf(url);
    Browser browser;
    App app;
    bool own = false;
    {
        std::lock_guard lock(m_mutex);
        m_opened.push_back(url);
        if (isWebScheme(scheme)) {
            browser = m_browser;
        }
        // An empty scheme is never own, even if "" was registered.
        own = !scheme.empty() && m_ownSchemes.count(scheme) > 0;
        if (const auto installed = m_schemes.find(scheme); !own && installed != m_schemes.end()) {
            app = installed->second;
        }
    }
    // Called without the lock: an app may open URLs itself.
    if (own) {
        // Returns at once: the entry runs later on the main loop.
        handBack(url);
    } else if (browser) {
        return browser(url);
    } else if (app) {
        app(url);
    }
    return opens;
}

std::vector<std::string> UrlOpener::openedURLs() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

void UrlOpener::setBrowser(Browser browser) {
    std::lock_guard lock(m_mutex);
    m_browser = std::move(browser);
}

void UrlOpener::setApplicationEntry(Entry entry) {
    std::lock_guard lock(m_mutex);
    m_entry = std::move(entry);
}

bool UrlOpener::setApplicationEntryUnlessSet(Entry entry) {
    std::lock_guard lock(m_mutex);
    if (m_entry) {
        return false;
    }
    m_entry = std::move(entry);
    return true;
}

void UrlOpener::handBack(const std::string& url, RunLoop& loop) {
    // The entry is read when the task runs, not when it is posted. With no entry, the URL is
    // dropped.
    loop.post([this, url] {
        Entry entry;
        {
            std::lock_guard lock(m_mutex);
            entry = m_entry;
        }
        if (entry) {
            entry(url);
        }
    });
}

void UrlOpener::reset() {
    std::lock_guard lock(m_mutex);
    m_schemes.clear();
    m_ownSchemes.clear();
    m_opened.clear();
    m_browser = nullptr;
    m_entry = nullptr;
}

}  // namespace oskit
