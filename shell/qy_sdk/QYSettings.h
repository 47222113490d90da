#pragma once

#include <cstddef>
#include <string>

#include "oskit/foundation/Value.h"

// Where the game operator's server is and how it is reached: what the client would otherwise have
// compiled in, with those values as defaults, so a local server can stand in.
struct QYSettings {
    // Scheme, host and optional port of the operator's server, without a path.
    std::string operatorOrigin = "https://api.vorat5.com";
    // Requests carry the login token: plain http is refused unless this says otherwise.
    bool allowPlainHttp = false;
    // A PEM file of certificates trusted for the operator's server in place of the system's store.
    std::string caFile;
    // Seconds without data after which a request fails (the platform's default).
    double requestTimeout = 60;
    // Seconds after which a request fails however its data trickles in.
    double maxRequestSeconds = 30;
    // Replies are small JSON objects; a longer body fails the request.
    std::size_t maxReplyBytes = 1u << 20;

    // The defaults with the entries of `dictionary` over them: "OperatorOrigin", "AllowPlainHttp",
    // "CAFile", "RequestTimeout", "MaxRequestSeconds", "MaxReplyBytes". An origin that is not http(s)://host
    // is ignored (with a log line).
    static QYSettings fromDictionary(const oskit::Value& dictionary);

    // The process's settings: set by setCurrent, else read once from the main bundle's
    // "Settings.plist" (its "Operator" dictionary), else the defaults.
    static QYSettings current();
    static void setCurrent(QYSettings settings);
    // Forgets what was set or read; the next current() reads the bundle again.
    static void reset();

    // Whether a request may go to `url`: https always, http only when allowed.
    bool permitsUrl(const std::string& url) const;
};
