/*
 * Front the host drives the runtime through. The constructor fills the config defaults and takes
 * the process-wide player. initWithViewController finds or makes a window for the host's
 * controller. Text options collect in m_options until startGame merges them with the config
 * through buildStartOptions, hands them to the player and starts it once. Other calls forward to
 * the player and do nothing after destroy has released it. pause, resume and callExternalInterface
 * also wait for startGame.
 */
#include "runtime/host/TavixNativeIOS.h"

#include "oskit/app/Application.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/Window.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/TavixRTRootView.h"

namespace tavix {

TavixNativeIOS::TavixNativeIOS() {
    // Defaults the host may change through config() before startGame reads them.
    m_config.showFPS = true;
    m_config.fpsLogTime = 30;
    m_config.disableNativeRender = false;
    m_config.enableGLBatch = false;
    m_config.clearCache = false;
    m_config.loadingTimeout = 0;
    m_config.transparentGameView = false;
    m_config.preloadPath = "";
    m_config.useCutout = false;
    m_player = TavixNativePlayer_ios::getInstance();
}

TavixNativeIOS::~TavixNativeIOS() {
    // The window's view layer draws into the application, which outlives the front.
    if (m_window) {
        // The controller leaves the window before the window host that shows it is released.
        m_window->setRootViewController(nullptr);
    }
    m_windowHost.reset();
}

TavixRTRootView* TavixNativeIOS::createEAGLView() {
    // The same root view comes back on every call; null once destroy has dropped the player.
    return m_player ? m_player->createNativeView(m_config.useCutout) : nullptr;
}

bool TavixNativeIOS::initWithViewController(std::shared_ptr<oskit::ui::ViewController> controller) {
    if (!controller) {
        // Without a controller there is nothing to place; it still reports success.
        return true;
    }
    // Window search order: the one the controller's view is already in, then the application's
    // window host, then a window made here.
    oskit::ui::Window* window = controller->view().window();
    oskit::Application* app = oskit::Application::current();
    if (!window) {
        if (auto* layer = oskit::ui::WindowHost::of(app)) {
            window = &layer->window();
        }
    }
    if (!window) {
        std::shared_ptr<oskit::ui::Window> made;
        if (app) {
            // The window host is kept in m_windowHost so its window stays shown for the front's
            // lifetime.
            m_windowHost = std::make_unique<oskit::ui::WindowHost>(*app);
            made = m_windowHost->windowPtr();
        } else {
            // Without an application a bare window sized to the current screen is made on the main
            // run loop.
            const ScreenRect screen = TavixRTRootView::currentScreen().bounds;
            made = std::make_shared<oskit::ui::Window>(oskit::ui::Size{screen.width, screen.height},
                                                       oskit::RunLoop::main());
        }
        made->setBackgroundColor(oskit::ui::Color::clear());
        made->setRootViewController(controller);
        made->makeKeyAndVisible();
        m_window = std::move(made);
    } else {
        // An existing window keeps its own root controller; the host's controller is installed
        // only when it has none.
        if (!window->rootViewController()) {
            window->setRootViewController(controller);
        }
        if (!window->isKeyWindow()) {
            window->makeKeyAndVisible();
        }
    }
    // A window here has no status bar to hide.
    m_controller = controller;
    if (m_player) {
        // The player keeps only a weak reference, so m_controller is what keeps the controller
        // alive.
        m_player->initWithViewController(controller);
    }
    return true;
}

void TavixNativeIOS::setWindow(std::shared_ptr<oskit::ui::Window> window) {
    m_window = std::move(window);
}

std::string TavixNativeIOS::getRuntimeVersion() const {
    return TavixNativePlayer_ios::getRuntimeVersion(0);
}

void TavixNativeIOS::setOption(const std::string& key, const std::string& value) {
    // The console and child views are views, not texts.
    if (key == "jsConsole.view" || key == "view.childView") {
        logMessage(LogWarning, "TavixNativeIOS: %s takes a view", key.c_str());
        return;
    }
    m_options[key] = value;
}

void TavixNativeIOS::setStartOption(const std::string& key, const std::string& value) {
    // nativeRender is stored inverted: a value that is not yes sets disableNativeRender.
    const bool yes = isYesOption(value);
    if (key == "nativeGLBatch") {
        m_config.enableGLBatch = yes;
    } else if (key == "nativeRender") {
        m_config.disableNativeRender = !yes;
    } else {
        setOption(key, value);
    }
}

void TavixNativeIOS::setOption(const std::string& key, std::shared_ptr<oskit::ui::View> view) {
    if (!m_player) {
        return;
    }
    if (key == "jsConsole.view") {
        m_player->setJSConsoleView(std::move(view));
    } else if (key == "view.childView") {
        m_player->addChildView(std::move(view));
    } else {
        logMessage(LogWarning, "TavixNativeIOS: option %s takes a text, not a view", key.c_str());
    }
}

std::map<std::string, std::string> TavixNativeIOS::buildStartOptions(const std::string& url) const {
    // Config keys are written after copying m_options, so they replace same-named host options; a
    // host "nativeRender" of "NO" is overwritten by the config's value.
    std::map<std::string, std::string> options = m_options;
    options["Entry"] = url;
    options["fps.logTime"] = std::to_string(m_config.fpsLogTime);
    options["nativeRender"] = m_config.disableNativeRender ? "NO" : "YES";
    options["nativeGLBatch"] = m_config.enableGLBatch ? "YES" : "NO";
    // Config holds seconds, the option milliseconds: 5 becomes "5000".
    options["loadingTimeout"] = std::to_string(m_config.loadingTimeout * 1000);
    options["preloadPath"] = m_config.preloadPath;
    // The player marks the GL view not opaque only when this option reads 1.
    options["transparent"] = m_config.transparentGameView ? "1" : "0";
    return options;
}

void TavixNativeIOS::startGame(const std::string& url) {
    // A second call, or one after destroy, does nothing.
    if (m_gameStarted || !m_player) {
        return;
    }
    // Options must be in place before start, which reads them while launching the game.
    m_player->addOptions(buildStartOptions(url));
    if (m_config.clearCache) {
        TavixNativePlayer_ios::cleanGameCache();
    }
    m_player->start();
    // The board is set after start, so a native renderer the entry script already started still
    // gets it.
    m_player->setFPSBoardEnable(m_config.showFPS);
    m_player->startMainLoop();
    m_gameStarted = true;
}

void TavixNativeIOS::pause() {
    if (m_gameStarted && m_player) {
        m_player->pause();
    }
}

void TavixNativeIOS::resume() {
    if (m_gameStarted && m_player) {
        m_player->resume();
    }
}

void TavixNativeIOS::setExternalInterface(const std::string& name, HostFunction callback) {
    if (m_player) {
        // Registration does not wait for startGame, so interfaces can be set up before the game
        // runs.
        m_player->setRuntimeInterface(name, std::move(callback));
    }
}

void TavixNativeIOS::callExternalInterface(const std::string& name, const std::string& value) {
    if (m_gameStarted && m_player) {
        // Calls before startGame are dropped, not queued.
        m_player->callTavixInterface(name, value);
    }
}

void TavixNativeIOS::setFPSBoardEnable(bool enabled) {
    if (m_player) {
        m_player->setFPSBoardEnable(enabled);
    }
}

std::string TavixNativeIOS::getNetworkState() const {
    return m_player ? m_player->getNetworkStatus() : std::string();
}

void TavixNativeIOS::setNetworkStatusChangeCallback(std::function<void(const std::string& state)> callback) {
    if (!m_player) {
        return;
    }
    // The number is not passed on: the host gets the text, read afresh when the change arrives.
    // The callback stays with the process's listener after this front is gone: it holds the
    // player, never the front.
    m_player->setNetworkStatusChangeCallback(
        [player = std::weak_ptr<TavixNativePlayer_ios>(m_player), callback = std::move(callback)](std::int64_t) {
            // Once the player is gone the lock fails and the host hears nothing.
            if (auto live = player.lock()) {
                callback(live->getNetworkStatus());
            }
        });
}

void TavixNativeIOS::destroy() {
    if (m_player) {
        m_player->destroy();
        // From here every forwarding call is a no-op; m_gameStarted stays as it was, so a started
        // front never starts again.
        m_player.reset();
    }
}

}  // namespace tavix
