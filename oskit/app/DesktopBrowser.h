#pragma once

#include <string>

namespace oskit {

// The desktop's browser for web links: GIO's default handler for the URI (what the desktop set for
// x-scheme-handler/https), else xdg-open. The URL is one argument to the handler, never a command.
// A link counts as opened only when a handler took it: xdg-open's failure is waited for (it comes
// within a moment), so the caller is never told of a hand-over that did not happen.
class DesktopBrowser {
public:
    // Starts the desktop's handler for an http(s) URL; false (and nothing started) for another
    // scheme, control characters or an overlong URL, or when neither way found a handler. May
    // take a few seconds when xdg-open runs the browser itself.
    static bool open(const std::string& url);

    // The fallback alone: xdg-open, found on the PATH; true once it took the link (it ended well,
    // or still runs a browser after a few seconds).
    static bool openWithXdgOpen(const std::string& url);

    // Whether open() would hand `url` on at all.
    static bool isAcceptable(const std::string& url);
};

}  // namespace oskit
