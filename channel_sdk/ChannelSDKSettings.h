#pragma once

#include <cstddef>
#include <string>

#include "oskit/foundation/Value.h"

// The channel SDK's settings: what it would otherwise have compiled in (its server's origin, the
// channel configuration's file name and key text), with those values as the defaults.
struct ChannelSDKSettings {
    // Scheme, host and optional port of the channel's server, without a path.
    std::string serverOrigin = "https://api.vornalsdk.com";
    // Logins and orders are signed but carry tokens: plain http only when this allows it.
    bool allowPlainHttp = false;
    // A PEM file of certificates trusted for the channel's server in place of the system's store.
    std::string caFile;
    std::string configName = "VornalConfig";
    std::string configKey = "tebqorvil";
    // Seconds without data, and in all, after which a request to the channel's server fails.
    double requestTimeout = 10;
    double maxRequestSeconds = 30;
    // Replies are small JSON objects; a longer body fails the request.
    std::size_t maxReplyBytes = 1u << 20;

    // The defaults with the entries of `dictionary` over them: "ServerOrigin", "AllowPlainHttp",
    // "CAFile", "ConfigName", "ConfigKey", "RequestTimeout", "MaxRequestSeconds".
    static ChannelSDKSettings fromDictionary(const oskit::Value& dictionary);
    // Set by setCurrent, else read once from the main bundle's "Settings.plist" (its "ChannelSDK"
    // dictionary), else the defaults.
    static ChannelSDKSettings current();
    static void setCurrent(ChannelSDKSettings settings);
    static void reset();

    bool permitsUrl(const std::string& url) const;
};
