#pragma once

#include <optional>
#include <string>

namespace tavix {

// The script's URL as the socket takes it: after the scheme's ':', a single '/' or any run of
// '/' and '\' becomes "://" (a URL that has "://" there is unchanged); no ':' counts as one at 0.
std::string rewriteWebSocketUrl(const std::string& url);

// Characters that may not stand in a URL (controls, space, non-ASCII bytes, "<>\"^`{|}") as
// %XX escapes; '%' and everything else is kept.
std::string escapeUrlCharacters(const std::string& url);

// Where a ws: or wss: URL leads.
struct WebSocketEndpoint {
    bool secure = false;
    std::string host;        // without brackets for an IPv6 literal
    std::string port;        // "80" / "443" when the URL names none
    std::string hostHeader;  // host, with ":port" when the URL named one
    std::string target;      // path and query, at least "/"
};

// Fails (with the reason in `error`) for another scheme, an empty host or a bad port.
std::optional<WebSocketEndpoint> parseWebSocketUrl(const std::string& url, std::string& error);

}  // namespace tavix
