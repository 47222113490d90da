#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// Hand-offs between this application and other apps by URL (the platform's canOpenURL/openURL and
// the application's URL entry). There are no other apps here: a registry says which schemes an
// installed app would take (none by default; http and https always go to the browser), every URL
// opened is recorded, and an outside app's answer is handed back through the application's URL
// entry, as the system would deliver it. Thread-safe; the entry is called on the given run loop.
class UrlOpener {
public:
    static UrlOpener& shared();

    // The scheme (without "://", any case) of an app that is installed from now on.
    void registerScheme(const std::string& scheme);
    void unregisterScheme(const std::string& scheme);
    // Whether some app would take the URL: a registered scheme, or http(s).
    bool canOpenURL(const std::string& url) const;
    // Records the URL and passes it to the browser hook when it is http(s); returns canOpenURL.
    bool openURL(const std::string& url);
    // Every URL openURL was given, oldest first.
    std::vector<std::string> openedURLs() const;
    // Called with each http(s) URL opened (none by default: the URL is only recorded and logged).
    void setBrowser(std::function<void(const std::string&)> browser);

    // The application's URL entry: returns whether the application took the URL.
    using Entry = std::function<bool(const std::string& url)>;
    void setApplicationEntry(Entry entry);
    // An outside app returns to this application with `url`: the entry runs on `loop`.
    void handBack(const std::string& url, RunLoop& loop = RunLoop::main());

    // Forgets schemes, opened URLs, the browser and the entry (tests).
    void reset();

    // The scheme of a URL in lower case ("" when it has none).
    static std::string schemeOf(const std::string& url);

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_schemes;
    std::vector<std::string> m_opened;
    std::function<void(const std::string&)> m_browser;
    Entry m_entry;
};

}  // namespace oskit
