/*
 * Turns a script's WebSocket URL into what a connection needs, using three independent string
 * passes. The first repairs the slashes after the scheme, the second percent-escapes bytes a URL
 * may not hold, and the third splits the URL into security, host, port, Host header value and
 * request target. Each pass works on bytes and ASCII only. None of them decodes escapes already
 * present or checks the host's characters.
 */
#include "runtime/services/websocket/WebSocketUrl.h"

#include <algorithm>
#include <cstdio>

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"

namespace tavix {

std::string rewriteWebSocketUrl(const std::string& url) {
    const std::size_t colon = url.find(':');
    const std::size_t pos = colon == std::string::npos ? 0 : colon;
    std::size_t n = 0;
    // Counts the slashes and backslashes right after the colon and stops at the string's end, so a
    // URL ending in ':' gives n = 0.
    while (pos + 1 + n < url.size() && (url[pos + 1 + n] == '/' || url[pos + 1 + n] == '\\')) {
        ++n;
    }
    std::string out = url;
    // The min keeps the replaced span inside the string; an empty URL has pos 0 and a span of 0,
    // so it becomes just "://".
    out.replace(pos, std::min(1 + n, url.size() - pos), "://");
    return out;
}

// Bytes are tested as unsigned, so every byte from 0x80 up is escaped on its own: a space gives
// "%20", and a two-byte UTF-8 character gives two %XX groups.
std::string escapeUrlCharacters(const std::string& url) {
    static const std::string kUnsafe = " \"<>\\^`{|}";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (c < 0x21 || c >= 0x7f || kUnsafe.find(static_cast<char>(c)) != std::string::npos) {
            // Room for '%', two hex digits and the terminating NUL.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<WebSocketEndpoint> parseWebSocketUrl(const std::string& url, std::string& error) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        error = "The URL has no scheme";
        return std::nullopt;
    }
    std::string scheme = url.substr(0, schemeEnd);
    oskit::lowerAscii(scheme);
    WebSocketEndpoint endpoint;
    if (scheme == "wss" || scheme == "https") {
        endpoint.secure = true;
    } else if (scheme != "ws" && scheme != "http") {
        error = "The URL's scheme is not ws or wss";
        return std::nullopt;
    }
    const std::size_t authorityStart = schemeEnd + 3;
    // The authority runs up to the first '/', '?' or '#', or to the end when none follows.
    const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    std::string authority = url.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos
                                                                                          : authorityEnd - authorityStart);
    // Userinfo is cut up to the last '@', so "a@b@host" leaves "host".
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    std::string port;
    // Bracketed IPv6 literal: after ']' only ":port" or nothing may follow.
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            error = "The URL's host is not valid";
            return std::nullopt;
        }
        endpoint.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                error = "The URL's host is not valid";
                return std::nullopt;
            }
            port = authority.substr(close + 2);
        }
    } else {
        // Without brackets the last ':' splits host from port: "h:8080" gives "h" and "8080". With
        // no ':' the whole authority is the host, and "h:" leaves an empty port and so the
        // defaults.
        const std::size_t colon = authority.rfind(':');
        endpoint.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            port = authority.substr(colon + 1);
        }
    }
    if (endpoint.host.empty()) {
        error = "The URL has no host";
        return std::nullopt;
    }
    if (!port.empty()) {
        // The length test comes first so stoi never sees more than five digits; 0 and values above
        // 65535 are refused, while leading zeros such as "00080" pass.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), oskit::asciiIsDigit) ||
            std::stoi(port) > 65535 || std::stoi(port) == 0) {
            error = "The URL's port is not valid";
            return std::nullopt;
        }
        endpoint.port = port;
        // With a named port the Host value is the authority as written, brackets and port
        // included.
        endpoint.hostHeader = authority;
    } else {
        endpoint.port = endpoint.secure ? "443" : "80";
        // A host holding ':' is taken as IPv6 and bracketed for the Host value, so "::1" gives
        // "[::1]".
        const bool ipv6 = endpoint.host.find(':') != std::string::npos;
        endpoint.hostHeader = ipv6 ? "[" + endpoint.host + "]" : endpoint.host;
    }
    std::string target = authorityEnd == std::string::npos ? std::string() : url.substr(authorityEnd);
    if (const std::size_t hash = target.find('#'); hash != std::string::npos) {
        target.erase(hash);
    }
    if (target.empty() || target[0] != '/') {
        target.insert(0, "/");
    }
    endpoint.target = target;
    return endpoint;
}

}  // namespace tavix
