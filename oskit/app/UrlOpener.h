#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// Hand-offs between this application and other apps by URL (the platform's canOpenURL/openURL and
// the application's URL entry). A registry says which schemes an installed app would take (none by
// default; http and https always go to the browser hook, which the app sets to the desktop's
// browser when it has a display), the app's own schemes come back to its own URL entry, every URL
// opened is recorded, and an outside app's answer is handed back through the application's URL
// entry, as the system would deliver it. Thread-safe; the entry is called on the given run loop.
class UrlOpener {
public:
    static UrlOpener& shared();

    // The scheme (without "://", any case) of an app that is installed from now on.
    void registerScheme(const std::string& scheme);
    // The same, with the app itself: each URL of the scheme opened from now on is handed to `app`
    // (on the opening thread, after it is recorded), as the system would start the app with it.
    using App = std::function<void(const std::string& url)>;
    void registerScheme(const std::string& scheme, App app);
    void unregisterScheme(const std::string& scheme);
    // A scheme of this application itself: URLs with it are handed back to the application entry.
    void registerOwnScheme(const std::string& scheme);
    // Whether some app would take the URL: a registered or own scheme, or http(s).
    bool canOpenURL(const std::string& url) const;
    // Records the URL; an http(s) URL goes to the browser hook, one of the app's own schemes to the
    // application entry on the main loop, one of a registered app to that app. Returns whether the URL was taken: the browser hook's
    // answer for an http(s) URL when there is a hook, else canOpenURL.
    bool openURL(const std::string& url);
    // Every URL openURL was given, oldest first.
    std::vector<std::string> openedURLs() const;
    // Called with each http(s) URL opened; answers whether a browser took it (none by default: the
    // URL is only recorded).
    using Browser = std::function<bool(const std::string& url)>;
    void setBrowser(Browser browser);

    // The application's URL entry: returns whether the application took the URL.
    using Entry = std::function<bool(const std::string& url)>;
    void setApplicationEntry(Entry entry);
    // Installs `entry` only when the application has none (a library that stands in for an
    // application delegate); returns whether it did.
    bool setApplicationEntryUnlessSet(Entry entry);
    // An outside app returns to this application with `url`: the entry runs on `loop`.
    void handBack(const std::string& url, RunLoop& loop = RunLoop::main());

    // Forgets schemes, opened URLs, the browser and the entry (tests).
    void reset();

    // The scheme of a URL in lower case ("" when it has none).
    static std::string schemeOf(const std::string& url);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, App> m_schemes;  // an installed app by its scheme; empty when only named
    std::set<std::string> m_ownSchemes;
    std::vector<std::string> m_opened;
    Browser m_browser;
    Entry m_entry;
};

}  // namespace oskit
