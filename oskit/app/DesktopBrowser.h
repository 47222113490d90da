#pragma once

#include <string>

namespace oskit {

// The desktop's browser for web links: GIO's default handler for the URI (what the desktop set for
// x-scheme-handler/https), else xdg-open. The URL is one argument to the handler, never a command.
class DesktopBrowser {
public:
    // Starts the desktop's handler for an http(s) URL; false (and nothing started) for another
    // scheme, control characters or an overlong URL, or when neither way could start a handler.
    static bool open(const std::string& url);

    // Whether open() would hand `url` on at all.
    static bool isAcceptable(const std::string& url);
};

}  // namespace oskit
