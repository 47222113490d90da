#pragma once

#include <functional>
#include <string>

#include "oskit/app/DesktopBrowser.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/dispatch/RunLoop.h"

namespace tavix::app {

// The app's browser for the links its screens open (the opener's browser hook): each link goes to
// the desktop's browser, and is logged as opened only once a browser took it. One that none took
// is logged as such and shown to the player as a toast on the front-most window of the app's
// screen. The screen that opened the link hears whether it was opened when that is known at once;
// while a slow hand-over is still undecided it hears "not opened", never a success that may not be.
class BrowserHandOver {
public:
    static constexpr const char* kNoBrowserText = "没有可用的浏览器，链接未能打开";
    static constexpr double kNoBrowserSeconds = 3;

    // Hands a link over and tells `done` (at once, or later from any thread) whether a browser
    // took it.
    using Open = std::function<void(const std::string& url, oskit::DesktopBrowser::Done done)>;
    // The hook for the screen on `loop`, handing links over with `open` (the desktop's browser
    // unless a test gives its own).
    static oskit::UrlOpener::Browser make(oskit::RunLoop& loop, Open open = {});
};

}  // namespace tavix::app
