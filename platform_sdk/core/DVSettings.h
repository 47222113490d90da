#pragma once

#include <cstddef>
#include <string>

#include "oskit/foundation/Value.h"

// The platform SDK's settings: what the SDK would otherwise have compiled in (the platform
// server's origin, the web-page sign key, the channel configuration's key text and file name),
// with those values as the defaults, so a local server or other keys can stand in.
struct DVSettings {
    // Scheme, host and optional port of the platform server, without a path.
    std::string platformOrigin = "https://sdk.dolvex.com";
    // Requests carry passwords and tokens: plain http is refused unless this says otherwise.
    bool allowPlainHttp = false;
    // A PEM file of certificates trusted for the platform server in place of the system's store.
    std::string caFile;
    // The key of the platform web pages' sign (9 printable ASCII characters).
    std::string webPageKey = "dvh5k9Qm2";
    // The key of the user centre's task page sign (12 printable ASCII characters).
    std::string taskPageKey = "rw7Tq2dVx9Lk";
    // The outside customer-service chat the Mine page opens (its host and keys are the deployment's).
    std::string chatPageURL =
        "https://webchat.dolvex.com/webchatbot/h5chat.html?sysNum=dolvexsdk&sourceId=4&lang=zh_CN";
    // The text the channel configuration's DES key is made from.
    std::string channelConfigKey = "tebqorvil";
    // Base name of the channel configuration file ("<name>.cfg" in the main bundle).
    std::string channelConfigName = "VornalConfig";
    // Seconds without data after which an encoded request fails.
    double encodedRequestTimeout = 10;
    // Seconds after which any request to the platform server fails, however its data trickles in.
    double maxRequestSeconds = 30;
    // Seconds a web page of the SDK may take to load before it shows its failure.
    double webPageTimeout = 20;
    // Replies are small; a longer body (after any content decoding) fails the request.
    std::size_t maxReplyBytes = 4u << 20;

    // The defaults with the entries of `dictionary` over them: "PlatformOrigin", "AllowPlainHttp",
    // "CAFile", "WebPageKey", "TaskPageKey", "ChatPageURL", "ChannelConfigKey", "ChannelConfigName",
    // "EncodedRequestTimeout", "MaxRequestSeconds", "WebPageTimeout". An origin that is not http(s)://host is
    // ignored (with a log line).
    static DVSettings fromDictionary(const oskit::Value& dictionary);

    // The process's settings: set by setCurrent, else read once from the main bundle's
    // "Settings.plist" (its "Platform" dictionary), else the defaults.
    static DVSettings current();
    static void setCurrent(DVSettings settings);
    // Forgets what was set or read; the next current() reads the bundle again.
    static void reset();

    // Whether a request may go to `url`: https always, http only when allowed.
    bool permitsUrl(const std::string& url) const;
    // The host name of the origin (without its port).
    std::string platformHost() const;

    // Whether `origin` is "http(s)://host[:port]" with a host and nothing after it.
    static bool isOrigin(const std::string& origin);
};
