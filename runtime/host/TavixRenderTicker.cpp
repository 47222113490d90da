/*
 * Drives the player's frame step from the application's frame callback. The callback is installed
 * once and checks m_running, so starting and stopping only flip that flag. On each tick, while
 * running with the application active, it asks the player to reload when the context wants one,
 * otherwise to update. The window presents only when the player reports a drawn frame. Observers
 * set up at construction track whether the application is active.
 */
#include "runtime/host/TavixRenderTicker.h"

#include "oskit/app/Application.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/iOSNativeContext.h"

namespace tavix {

TavixRenderTicker::TavixRenderTicker() {
    if (oskit::Application* app = oskit::Application::current()) {
        m_isAppActive = app->isActive();
        m_activeObserver =
            app->addObserver(oskit::AppNotification::DidBecomeActive, [this] { m_isAppActive = true; });
        m_inactiveObserver =
            app->addObserver(oskit::AppNotification::WillResignActive, [this] { m_isAppActive = false; });
    }
}

TavixRenderTicker::~TavixRenderTicker() {
    stopMainLoop();
    if (oskit::Application* app = oskit::Application::current()) {
        if (m_installed) {
            // Replaced by a callback that draws nothing, so the application no longer calls into
            // this destroyed ticker.
            app->setFrameCallback([](const oskit::FrameTick&) { return false; },
                                  oskit::Application::FrameDrawing::ThroughWindowStorage);
        }
        app->removeObserver(m_activeObserver);
        app->removeObserver(m_inactiveObserver);
    }
}

void TavixRenderTicker::startMainLoop(TavixNativePlayer_ios* player) {
    // The player is stored before the restart, so the first tick already has it.
    m_player = player;
    stopMainLoop();
    startMainLoopInner();
}

void TavixRenderTicker::startMainLoopInner() {
    oskit::Application* app = oskit::Application::current();
    if (!app) {
        return;
    }
    app->frameClock().setFrameInterval(m_interval);
    // Installed once: a reload stops and starts the loop from inside the callback, which must not
    // replace itself while it runs.
    if (!m_installed) {
        app->setFrameCallback([this](const oskit::FrameTick&) {
            if (!m_running) {
                return false;
            }
            doCaller();
            // The window shows a new picture only when the frame presented one.
            return m_player && m_player->takePresented();
        }, oskit::Application::FrameDrawing::ThroughWindowStorage);
        m_installed = true;
    }
    m_running = true;
}

void TavixRenderTicker::stopMainLoop() {
    if (!m_running) {
        return;
    }
    m_running = false;
}

void TavixRenderTicker::setAnimationInterval(double seconds) {
    stopMainLoop();
    // Seconds become a count of 60-per-second frames, cut toward zero: 0.05 s gives 3.
    m_interval = static_cast<int>(seconds * 60.0);
    startMainLoopInner();
}

void TavixRenderTicker::doCaller() {
    // Ticks while inactive or without a player step nothing, and takePresented then decides
    // whether anything is shown.
    if (!m_isAppActive || !m_player) {
        return;
    }
    iOSNativeContext* context = m_player->getContext();
    if (context && context->reloadPending()) {
        m_player->reload();
    } else {
        m_player->update();
    }
}

}  // namespace tavix
