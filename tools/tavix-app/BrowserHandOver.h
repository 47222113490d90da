#pragma once

#include <functional>
#include <string>

#include "oskit/app/UrlOpener.h"
#include "oskit/dispatch/RunLoop.h"

namespace tavix::app {

// The app's browser for the links its screens open (the opener's browser hook): each link goes to
// the desktop's browser, and is logged as opened only when a browser took it. One that none took
// is logged as such, shown to the player as a toast on the front-most window of the app's screen,
// and reported to the screen that opened it as not opened.
class BrowserHandOver {
public:
    static constexpr const char* kNoBrowserText = "没有可用的浏览器，链接未能打开";
    static constexpr double kNoBrowserSeconds = 3;

    // Hands a link over; true when a browser took it.
    using Open = std::function<bool(const std::string& url)>;
    // The hook for the screen on `loop`, handing links over with `open` (the desktop's browser
    // unless a test gives its own).
    static oskit::UrlOpener::Browser make(oskit::RunLoop& loop, Open open = {});
};

}  // namespace tavix::app
