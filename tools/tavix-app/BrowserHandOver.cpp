#include "tools/tavix-app/BrowserHandOver.h"

#include <vector>

#include "oskit/app/DesktopBrowser.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/UrlForLog.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"

namespace tavix::app {

oskit::UrlOpener::Browser BrowserHandOver::make(oskit::RunLoop& loop, Open open) {
    if (!open) {
        open = oskit::DesktopBrowser::open;
    }
    return [screen = &loop, open = std::move(open)](const std::string& url) {
        const std::string origin = oskit::urlForLog(url, oskit::UrlLogDetail::Origin);
        if (open(url)) {
            oskit::nsLog("Opened the link to %s in the desktop's browser", origin.c_str());
            return true;
        }
        oskit::nsLog("The desktop's browser did not open the link to %s", origin.c_str());
        const std::vector<oskit::ui::Window*> windows = oskit::ui::Window::windowsOn(*screen);
        for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
            if (!(*window)->isHidden()) {
                oskit::ui::Toast::show(**window, kNoBrowserText, kNoBrowserSeconds);
                break;
            }
        }
        return false;
    };
}

}  // namespace tavix::app
