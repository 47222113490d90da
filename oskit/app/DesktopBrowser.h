#pragma once

#include <functional>
#include <string>

namespace oskit {

// The desktop's browser for web links: GIO's default handler for the URI (what the desktop set for
// x-scheme-handler/https), else xdg-open. The URL is one argument to the handler, never a command.
// A link counts as opened only when a handler took it: xdg-open's exit status is waited for (off
// the caller's thread: a browser it runs itself may take seconds to fail), so a hand-over that
// did not happen is never reported as done.
class DesktopBrowser {
public:
    // Told once whether a browser took the link.
    using Done = std::function<void(bool opened)>;
    // Hands an http(s) URL over. `done` runs before open returns when the outcome is known at once
    // (another scheme, control characters or an overlong URL are refused; GIO's handler started),
    // else on a thread of its own once xdg-open ended, or still runs a browser after 20 s.
    static void open(const std::string& url, Done done);
    // The same, waiting for the outcome.
    static bool open(const std::string& url);

    // The fallback alone: xdg-open, found on the PATH, `done` as above.
    static void openWithXdgOpen(const std::string& url, Done done);

    // Whether open() would hand `url` on at all.
    static bool isAcceptable(const std::string& url);

    // Where the hand-over's diagnostics go (why a link was not handed on): standard error until
    // set; null restores that. The handler's own output never reaches the app's.
    using Diagnostics = std::function<void(const std::string& line)>;
    static void setDiagnostics(Diagnostics diagnostics);
};

}  // namespace oskit
