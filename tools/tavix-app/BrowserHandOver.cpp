/*
 * Builds the URL opener's browser hook for one screen's run loop. Each link goes to an Open
 * function, the desktop browser by default, and its answer is matched with the hook's own return
 * through a shared Outcome. An answer that comes before the hook returns is reported at once and
 * returned. Otherwise the hook returns false, and the later answer is reported by a task posted to
 * the screen's loop, but only while that loop's lifetime token still lives.
 */
#include "tools/tavix-app/BrowserHandOver.h"

#include <memory>
#include <mutex>
#include <vector>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/UrlForLog.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"

namespace tavix::app {

namespace {

// Says how the hand-over of the link to `origin` ended, on the screen's loop.
void report(oskit::RunLoop& screen, const std::string& origin, bool opened) {
    if (opened) {
        oskit::nsLog("Opened the link to %s in the desktop's browser", origin.c_str());
        return;
    }
    oskit::nsLog("The desktop's browser did not open the link to %s", origin.c_str());
    const std::vector<oskit::ui::Window*> windows = oskit::ui::Window::windowsOn(screen);
    // The back of the list is taken as front-most, and only the first shown window gets the toast.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!(*window)->isHidden()) {
            oskit::ui::Toast::show(**window, BrowserHandOver::kNoBrowserText,
                                   BrowserHandOver::kNoBrowserSeconds);
            break;
        }
    }
}

// The outcome of one hand-over, between the hook (which returns at once) and a later verdict.
struct Outcome {
    std::mutex mutex;
    bool returned = false;
    bool known = false;
    bool opened = false;
};

}  // namespace

oskit::UrlOpener::Browser BrowserHandOver::make(oskit::RunLoop& loop, Open open) {
    if (!open) {
        // Why the desktop took no link is a diagnostic: the app's own line says what happened.
        oskit::DesktopBrowser::setDiagnostics(
            [](const std::string& line) { oskit::nsLogDebug("%s", line.c_str()); });
        open = [](const std::string& url, oskit::DesktopBrowser::Done done) {
            oskit::DesktopBrowser::open(url, std::move(done));
        };
    }
    return [screen = &loop, open = std::move(open)](const std::string& url) {
        const std::string origin = oskit::urlForLog(url, oskit::UrlLogDetail::Origin);
        auto outcome = std::make_shared<Outcome>();
        std::weak_ptr<const void> alive = screen->lifetime();
        open(url, [outcome, alive, screen, origin](bool opened) {
            {
                std::lock_guard lock(outcome->mutex);
                // Still inside open: the hook reads the verdict after open returns and reports it
                // there, so reporting here too would report twice.
                if (!outcome->returned) {
                    outcome->known = true;
                    outcome->opened = opened;
                    return;
                }
            }
            // When the loop is already gone, the report is dropped rather than posted to it.
            if (alive.lock()) {
                screen->post([screen, origin, opened] { report(*screen, origin, opened); });
            }
        });
        bool known = false;
        bool opened = false;
        {
            std::lock_guard lock(outcome->mutex);
            outcome->returned = true;
            known = outcome->known;
            opened = outcome->opened;
        }
        // Undecided: the hook answers false now, and the callback reports the real outcome later.
        if (!known) {
            oskit::nsLogDebug("The link to %s waits for the desktop's browser", origin.c_str());
            return false;
        }
        report(*screen, origin, opened);
        return opened;
    };
}

}  // namespace tavix::app
