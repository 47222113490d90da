/*
 * Checks three free functions of the WebSocket URL helpers, each with its own table: one mends the
 * separator after the scheme, one percent-escapes characters that cannot stand in a URL, and one
 * splits a URL into the fields of an endpoint or fails with error text. The tests share no state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include "runtime/services/websocket/WebSocketUrl.h"

namespace tavix {
namespace {

// Whatever run of slashes and backslashes follows the first ':' becomes exactly "//", so even
// three slashes collapse to two, and a bare "ws:" gains the slashes.
TEST(WebSocketUrl, RewriteTurnsTheSeparatorAfterTheSchemeIntoSlashes) {
    const struct {
        const char* url;
        const char* expected;
    } rows[] = {
        {"ws://host/a", "ws://host/a"},
        {"ws:/host/a", "ws://host/a"},
        {"ws:host/a", "ws://host/a"},
        {"ws:\\\\host/a", "ws://host/a"},
        {"wss:\\/\\host", "wss://host"},
        {"ws:///host", "ws://host"},
        {"host/a", "://ost/a"},  // no ':': the first character is the separator
        {"ws:", "ws://"},
        {"", "://"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rewriteWebSocketUrl(row.url), row.expected) << row.url;
    }
}

// Existing escapes such as %41 and the delimiters ?, &, = and # stay as they are; the space, the
// quote, the braces, the bar and each byte of the two-byte é are escaped as uppercase hex.
TEST(WebSocketUrl, EscapesOnlyWhatCannotStandInAUrl) {
    EXPECT_EQ(escapeUrlCharacters("ws://h/a b?q=\"x\"&r=%41#f"), "ws://h/a%20b?q=%22x%22&r=%41#f");
    EXPECT_EQ(escapeUrlCharacters("ws://h/\xC3\xA9{|}"), "ws://h/%C3%A9%7B%7C%7D");
}

// With no port, 80 or 443 is chosen by scheme and the Host header leaves it out. An explicit port
// goes into the header, and IPv6 brackets are dropped from the host but kept in the header. User
// info and the fragment are dropped, an empty path becomes "/", and the scheme is matched whatever
// its case.
TEST(WebSocketUrl, ParsesEndpoints) {
    const struct {
        const char* url;
        bool secure;
        const char* host;
        const char* port;
        const char* hostHeader;
        const char* target;
    } rows[] = {
        {"ws://example.com", false, "example.com", "80", "example.com", "/"},
        {"wss://example.com/chat?room=1#top", true, "example.com", "443", "example.com", "/chat?room=1"},
        {"ws://user:pw@127.0.0.1:8080/x", false, "127.0.0.1", "8080", "127.0.0.1:8080", "/x"},
        {"WSS://[::1]:9000?q", true, "::1", "9000", "[::1]:9000", "/?q"},
        {"ws://[::1]/", false, "::1", "80", "[::1]", "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        std::string error;
        const auto endpoint = parseWebSocketUrl(row.url, error);
        ASSERT_TRUE(endpoint) << error;
        EXPECT_EQ(endpoint->secure, row.secure);
        EXPECT_EQ(endpoint->host, row.host);
        EXPECT_EQ(endpoint->port, row.port);
        EXPECT_EQ(endpoint->hostHeader, row.hostHeader);
        EXPECT_EQ(endpoint->target, row.target);
    }
    // Each bad URL must both fail and leave a message: an unknown scheme, an empty host, port 0, a
    // port above 65535, a port with a non-digit, an unclosed bracket, or no scheme at all.
    for (const char* bad : {"ftp://host/", "ws:///path", "ws://host:0/", "ws://host:70000/", "ws://host:8x/",
                            "ws://[::1/", "nothing"}) {
        std::string error;
        EXPECT_FALSE(parseWebSocketUrl(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace tavix
