/*
 * Builds and tears down the runtime front and ties the delegate's calls to it. The launch applies
 * fixed config and the host's runtime options, wraps the front's view in the root controller,
 * registers the bridge and then starts the game or defers the start. Deferred starts run on the
 * main queue and check a shared alive flag that the destructor clears. observe maps application
 * notifications onto the life-cycle calls, using m_inBackground so that each pause pairs with one
 * resume. The destructor removes those observers and the URL entry before destroying the front.
 */
#include "shell/AppDelegate.h"

#include "oskit/app/Application.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/UrlForLog.h"
#include "runtime/host/TavixNativeIOS.h"
#include "runtime/host/TavixRTRootView.h"
#include "shell/GameServiceClient.h"
#include "shell/ShellSettings.h"
#include "shell/ViewController.h"

namespace {

// Network state string that defers the start; every other state counts as reachable.
constexpr const char* kNotReachable = "NotReachable";

}  // namespace

AppDelegate::AppDelegate() = default;

// Deferred starts check this flag, as well as the weak lock, before they touch the front.
AppDelegate::~AppDelegate() {
    *m_alive = false;
    // The observers registered by observe capture this, so they and the URL entry are removed
    // before the members go.
    if (m_observedApp) {
        for (unsigned long long id : m_appObservers) {
            m_observedApp->removeObserver(id);
        }
        oskit::UrlOpener::shared().setApplicationEntry(nullptr);
    }
    m_observations.clear();
    m_orderObservation.reset();
    // The front is destroyed explicitly before its pointer is dropped, as the launch does with a
    // replaced front.
    if (m_native) {
        m_native->destroy();
        m_native.reset();
    }
}

bool AppDelegate::didFinishLaunchingWithOptions(oskit::Value launchOptions) {
    m_launchOptions = std::move(launchOptions);
    // A repeated launch destroys the earlier front before building a new one.
    if (m_native) {
        m_native->destroy();
    }
    m_native = std::make_unique<tavix::TavixNativeIOS>();
    tavix::TavixNativeConfig& config = m_native->config();
    config.showFPS = false;
    config.fpsLogTime = 30;
    config.disableNativeRender = false;
    config.clearCache = false;
    config.useCutout = true;
    // The host's options reach the front after the fixed config and before its view is created.
    for (const auto& [key, value] : m_runtimeOptions) {
        m_native->setStartOption(key, value);
    }

    tavix::TavixRTRootView* rootView = m_native->createEAGLView();
    // A null root view still yields a controller, one that has no view.
    m_rootViewController = std::make_shared<ViewController>(rootView ? rootView->view() : nullptr);
    // On refusal no handler is registered and no start is scheduled.
    if (!m_native->initWithViewController(m_rootViewController)) {
        return false;
    }
    // The handlers exist before any of the game's scripts runs.
    setExternalInterfaces();
    startGameNowOrWhenReachable();
    return true;
}

void AppDelegate::startGameNowOrWhenReachable() {
    const std::string startPage = ShellSettings::shared().startPage;
    // Any state other than NotReachable, including an unknown one, starts the game at once.
    if (m_native->getNetworkState() != kNotReachable) {
        m_native->startGame(startPage);
        return;
    }
    oskit::nsLog("AppDelegate: no network; the game starts when it is reachable");
    // Reports may come from another thread; the start always runs on the main queue. Later
    // reachable reports post further starts, which the front ignores once the game runs.
    std::weak_ptr<bool> alive = m_alive;
    // The raw front pointer is used only after the alive check, which fails once the delegate has
    // been destroyed.
    tavix::TavixNativeIOS* native = m_native.get();
    m_native->setNetworkStatusChangeCallback([alive, native, startPage](const std::string& state) {
        if (state == kNotReachable) {
            return;
        }
        oskit::RunLoop::main().post([alive, native, startPage] {
            if (auto live = alive.lock(); live && *live) {
                native->startGame(startPage);
            } else {
                oskit::nsLogDebug(
                    "AppDelegate: the network is back, but the delegate has gone: nothing starts");
            }
        });
    });
}

void AppDelegate::applicationWillResignActive() {
    gameServiceClient().applicationEvent(GameServiceClient::AppEvent::WillResignActive);
}

void AppDelegate::applicationDidEnterBackground() {
    gameServiceClient().applicationEvent(GameServiceClient::AppEvent::DidEnterBackground);
    // Before launch there is no front, so only the client hears the event.
    if (m_native) {
        m_native->pause();
    }
}

void AppDelegate::applicationWillEnterForeground() {
    gameServiceClient().applicationEvent(GameServiceClient::AppEvent::WillEnterForeground);
    if (m_native) {
        m_native->resume();
    }
}

void AppDelegate::applicationDidBecomeActive() {
    gameServiceClient().applicationEvent(GameServiceClient::AppEvent::DidBecomeActive);
}

void AppDelegate::applicationWillTerminate() {
    gameServiceClient().applicationEvent(GameServiceClient::AppEvent::WillTerminate);
}

// The client is asked, but its answer is discarded.
int AppDelegate::supportedInterfaceOrientationsForWindow() {
    gameServiceClient().supportedInterfaceOrientations();
    return kAllOrientations;
}

bool AppDelegate::openURL(const std::string& url) {
    // Only the URL's origin is logged, which keeps its path and query out of the log.
    oskit::nsLog("AppDelegate: openURL %s", oskit::urlForLog(url, oskit::UrlLogDetail::Origin).c_str());
    gameServiceClient().openURL(url);
    return true;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) {
    gameServiceClient().didRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
    oskit::nsLog("AppDelegate: remote notifications not registered: %s", error.c_str());
    gameServiceClient().didFailToRegisterForRemoteNotificationsWithError(error);
}

bool AppDelegate::continueUserActivity(const oskit::Value& activity,
                                       const GameServiceClient::RestorationHandler& restorationHandler) {
    gameServiceClient().continueUserActivity(activity, restorationHandler);
    return true;
}

void AppDelegate::observe(oskit::Application& app) {
    // Kept so the destructor can remove the observers from the same application.
    m_observedApp = &app;
    using oskit::AppNotification;
    // The m_inBackground guard makes repeated focus losses pause the front only once; the flag is
    // cleared by the DidBecomeActive handler below.
    m_appObservers.push_back(app.addObserver(AppNotification::WillResignActive, [this] {
        if (m_inBackground) {
            return;
        }
        m_inBackground = true;
        applicationWillResignActive();
        applicationDidEnterBackground();
    }));
    m_appObservers.push_back(app.addObserver(AppNotification::DidBecomeActive, [this] {
        // The first activation at start is no return from the background.
        if (m_inBackground) {
            m_inBackground = false;
            // A return from the background resumes the front before becoming active is reported.
            applicationWillEnterForeground();
        }
        applicationDidBecomeActive();
    }));
    // Quitting only reports termination; the front itself goes with the delegate's destructor.
    m_appObservers.push_back(
        app.addObserver(AppNotification::QuitRequested, [this] { applicationWillTerminate(); }));
    // The application's URL entry: hand-backs from other apps and URLs handed to the app.
    oskit::UrlOpener::shared().setApplicationEntry([this](const std::string& url) { return openURL(url); });
}
