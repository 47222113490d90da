/*
 * Runs the SDK's start-up: installs a shared URL cache, asks the platform for SDK information and,
 * when the answer names an update URL, shows the update view over the top full-screen window. The
 * singleton keeps the update URL and weak references to every update view it added, which reset()
 * removes again.
 */
#include "platform_sdk/front/DVSdkInitUtil.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/ValueReader.h"
#include "oskit/net/UrlCache.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "platform_sdk/core/LogSummary.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/core/URLEncode.h"
#include "platform_sdk/front/DVUpdateView.h"

// A function-local static built on the first call; the callback in
// initDidFinishLaunchingWithOptions captures this same object.
DVSdkInitUtil& DVSdkInitUtil::sharedInstance() {
    static DVSdkInitUtil util;
    return util;
}

bool DVSdkInitUtil::requiresUpdate() const {
    return m_updateUrl && URLEncode::isURL(*m_updateUrl);
}

// The cache gets 4 MiB of memory and 32 MiB of disk in a folder under the caches directory.
void DVSdkInitUtil::initDidFinishLaunchingWithOptions() {
    oskit::net::UrlCache::setShared(std::make_shared<oskit::net::UrlCache>(
        kCacheMemoryBytes, kCacheDiskBytes, oskit::AppPaths::cachesDirectory() + "/" + kCacheFolder));
    DVPayAPI::doGetSdkInfo(
        [this](const oskit::Value& data) {
            // The platform's reading has refused a "url" of another type; anything but a
            // dictionary holds no update URL.
            setUpdateUrl(data.isDictionary() ? oskit::ValueReader(data, "data").text("url") : std::nullopt);
            // Each answer replaces the stored URL and clears it when none is given; only a URL
            // that passes isURL shows the view.
            if (requiresUpdate()) {
                showAlterView();
            }
        },
        [](const oskit::Value& message) { oskit::nsLog("errorStr = %s", logSummary(message).c_str()); });
}

void DVSdkInitUtil::showAlterView(bool overEverything) {
    // The update view's interface is registered before it is loaded by name.
    DVUpdateView::registerInterface();
    oskit::ui::ViewPtr view = UIViewExtension::ViewFromXib(DVUpdateView::kNibName);
    // Over everything shown: the login window lies over the game's (key) window when the
    // platform's answer comes after it opened.
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    const std::vector<oskit::ui::Window*> windows = oskit::ui::Window::windows();
    // Windows are scanned from the last one back; the first visible window whose bounds equal the
    // screen's wins, and with overEverything false the key window is kept.
    for (auto it = windows.rbegin(); overEverything && it != windows.rend(); ++it) {
        if (!(*it)->isHidden() && (*it)->bounds() == oskit::ui::Screen::main().bounds()) {
            window = *it;
            break;
        }
    }
    // Logs and adds nothing when no view loads or no window is found.
    if (!view || !window) {
        oskit::nsLog("The update notice has no window to show in");
        return;
    }
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    view->setCenter({screen.width / 2, screen.height / 2});
    window->addSubview(view);
    // Only weak references are kept, so the list does not hold a removed view alive.
    m_shown.push_back(view);
}

void DVSdkInitUtil::reset() {
    m_updateUrl.reset();
    for (const auto& shown : m_shown) {
        // Views already destroyed fail to lock and are skipped.
        if (auto view = shown.lock()) {
            view->removeFromSuperview();
        }
    }
    m_shown.clear();
}
