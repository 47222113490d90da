#include "tools/tavix-app/TavixApp.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>

#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/app/InterfaceOrientations.h"
#include "oskit/app/Png.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/UrlForLog.h"
#include "oskit/foundation/UserDefaults.h"
#include "oskit/web/WebView.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "runtime/host/ScreenAdapter.h"
#include "runtime/host/TavixNativeIOS.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/services/storage/WebStorage.h"
#include "shell/ShellSettings.h"
#include "shell/ViewController.h"
#include "shell/qy_sdk/QYSettings.h"
#include "tools/tavix-app/AppParts.h"
#include "tools/tavix-app/BoxAppConfirm.h"
#include "tools/tavix-app/BrowserHandOver.h"
#include "tools/tavix-app/ProviderConfirm.h"
#include "tools/tavix-app/ScreensSettled.h"
#include "tools/tavix-app/ScriptedPresses.h"
#include "tools/tavix-player/ApplicationLauncher.h"
#include "tools/tavix-player/StartPageStep.h"

namespace tavix::app {

namespace {

constexpr const char* kInstanceName = "tavix-app";
// How long past the last frame the screenshot waits for the screens to settle (a loaded machine
// draws its frames before the web pages are in); then it is taken as they are.
constexpr double kScreenshotWaitSeconds = 30;

// Without a display there is no browser: a link is recorded (by the opener) and logged, and the
// screen that opened it hears that nothing did.
bool logLink(const std::string& url) {
    oskit::nsLog("No browser here: the link to %s is only recorded",
                 oskit::urlForLog(url, oskit::UrlLogDetail::Origin).c_str());
    return false;
}

}  // namespace

TavixApp::TavixApp(AppOptions options) : m_options(std::move(options)) {}

TavixApp::~TavixApp() {
    shutDown();
}

void TavixApp::shutDown() {
    ProviderConfirm::uninstall();
    BoxAppConfirm::uninstall();
    oskit::UrlOpener::shared().setBrowser(nullptr);
    // No more URLs come in while the delegate goes.
    m_instance.reset();
    // In order, while everything each part points into is still there: the delegate (the runtime
    // front, the game's bridge, its observations), then the channel SDK (its adapter, its
    // observations and its server client), before exit handlers destroy the singletons.
    m_delegate.reset();
    ChannelSDK::shared().reset();
}

std::optional<int> TavixApp::claimInstance() {
    m_instance = std::make_unique<oskit::SingleInstance>(kInstanceName);
    std::string error;
    switch (m_instance->claim(error)) {
        case oskit::SingleInstance::Claim::First:
            return std::nullopt;
        case oskit::SingleInstance::Claim::Running:
            if (!m_options.openUrl.empty()) {
                if (!m_instance->send(m_options.openUrl, error)) {
                    std::fprintf(stderr,
                                 "tavix-app: the URL could not be handed to the running tavix-app: %s\n",
                                 error.c_str());
                    return 1;
                }
                std::printf("tavix-app: handed the URL to the running tavix-app\n");
                return 0;
            }
            std::fprintf(stderr,
                         "tavix-app: another tavix-app is running; URLs handed to the app go to it\n");
            break;
        case oskit::SingleInstance::Claim::Failed:
            std::fprintf(stderr, "tavix-app: no URLs can be handed to this app (%s)\n", error.c_str());
            break;
    }
    m_instance.reset();
    return std::nullopt;
}

void TavixApp::connectOutsideWorld() {
    oskit::Application& app = *m_app;
    oskit::UrlOpener::shared().setBrowser(app.isHeadless() ? oskit::UrlOpener::Browser(logLink)
                                                           : BrowserHandOver::make(app.runLoop()));
    if (m_options.demo) {
        ProviderConfirm::install(app.runLoop());
        if (!m_options.boxAccount.empty()) {
            BoxAppConfirm::install({m_options.boxAccount, m_options.boxPassword}, app.runLoop());
        }
    }
    // A URL comes to the app as from the system: through the application's URL entry (the delegate).
    oskit::RunLoop* loop = &app.runLoop();
    auto deliver = [loop](const std::string& url) {
        if (oskit::UrlOpener::schemeOf(url).empty()) {
            oskit::nsLog("A handed-over text that is no URL was dropped");
            return;
        }
        oskit::UrlOpener::shared().handBack(url, *loop);
    };
    if (m_instance) {
        std::string error;
        if (!m_instance->listen(deliver, app.runLoop(), error)) {
            std::fprintf(stderr, "tavix-app: no URLs can be handed to this app (%s)\n", error.c_str());
            m_instance.reset();
        }
    }
    if (!m_options.openUrl.empty()) {
        deliver(m_options.openUrl);
    }
}

void TavixApp::applyOrientations() {
    oskit::Application& app = *m_app;
    const int allowed = m_delegate->supportedInterfaceOrientationsForWindow() &
                        m_delegate->rootViewController()->supportedInterfaceOrientations();
    const oskit::OrientedSize size =
        oskit::orientedSize(app.window().pointWidth(), app.window().pointHeight(), allowed);
    // The landscape the game sees is one the app allows.
    tavix::TavixRTRootView::setLandscapeOrientation(
        oskit::landscapeOf(allowed) == oskit::kOrientationLandscapeLeft ? tavix::OrientationLandscapeLeft
                                                                        : tavix::OrientationLandscapeRight);
    if (size.turned) {
        oskit::nsLog("The window turns to %gx%g: the app allows only the other orientation", size.width,
                     size.height);
        app.resizeWindow(size.width, size.height);
        return;
    }
    oskit::nsLog("The window is %gx%g, %s (the app allows orientations %d)", size.width, size.height,
                 size.height >= size.width ? "portrait" : "landscape", allowed);
}

void TavixApp::applySettings() const {
    ShellSettings& shell = ShellSettings::shared();
    if (!m_options.startPage.empty()) {
        shell.startPage = m_options.startPage;
    }
    if (!m_options.testAccount.empty()) {
        shell.testAccount = m_options.testAccount;
        shell.testPassword = m_options.testPassword;
    }
    shell.directLogin = m_options.directLogin;
    DVSettings platform = DVSettings::current();
    if (!m_options.platformServer.empty()) {
        platform.platformOrigin = m_options.platformServer;
    }
    if (!m_options.chatPage.empty()) {
        platform.chatPageURL = m_options.chatPage;
    }
    platform.allowPlainHttp = m_options.allowPlainHttp;
    if (!m_options.caFile.empty()) {
        platform.caFile = m_options.caFile;
    }
    if (m_options.requestTimeout > 0) {
        platform.maxRequestSeconds = m_options.requestTimeout;
    }
    DVSettings::setCurrent(platform);
    QYSettings operatorServer = QYSettings::current();
    if (!m_options.operatorServer.empty()) {
        operatorServer.operatorOrigin = m_options.operatorServer;
    }
    operatorServer.allowPlainHttp = m_options.allowPlainHttp;
    if (!m_options.caFile.empty()) {
        operatorServer.caFile = m_options.caFile;
    }
    if (m_options.requestTimeout > 0) {
        operatorServer.maxRequestSeconds = m_options.requestTimeout;
    }
    QYSettings::setCurrent(operatorServer);
    ChannelSDKSettings channel = ChannelSDKSettings::current();
    if (!m_options.channelServer.empty()) {
        channel.serverOrigin = m_options.channelServer;
    }
    channel.allowPlainHttp = m_options.allowPlainHttp;
    if (!m_options.caFile.empty()) {
        channel.caFile = m_options.caFile;
    }
    if (m_options.requestTimeout > 0) {
        channel.maxRequestSeconds = m_options.requestTimeout;
    }
    ChannelSDKSettings::setCurrent(channel);
}

bool TavixApp::openApplication() {
    oskit::ApplicationOptions options;
    options.headless = m_options.window.headless;
    options.width = m_options.window.width;
    options.height = m_options.window.height;
    options.fitToScreen = !m_options.window.sizeGiven;
    options.scale = m_options.window.scale;
    options.frames = m_options.window.frames;
    options.title = "Tavix";
    if (!m_options.window.screenshot.empty() && m_options.window.frames > 0) {
        // The run ends with its screenshot, which may wait past the last frame.
        options.framesDone = [this] { return m_screenshotWritten || m_screenshotFailed; };
    }
    m_app = player::openApplication(options, "tavix-app");
    return m_app != nullptr;
}

void TavixApp::waitForStartPage() {
    tavix::TavixNativeIOS* front = m_delegate->native();
    TavixNativePlayer_ios* player = front ? front->player() : nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_options.startTimeout);
    // Unseen frame steps deliver the downloads, so every counted frame shows the game. A game
    // waiting for the network is not waited for.
    while (player && front->gameStarted() && player->getContext() &&
           player->getContext()->state() == RunStateInitial && !player::stopRequested() &&
           std::chrono::steady_clock::now() < end) {
        player::stepWhileStartPageLoads(*m_app, *player);
    }
}

bool TavixApp::screenshotReady(bool settled) {
    if (settled) {
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m_screenshotDeadline) {
        m_screenshotDeadline = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(kScreenshotWaitSeconds));
    }
    if (now < *m_screenshotDeadline) {
        return false;
    }
    std::fprintf(
        stderr,
        "tavix-app: the screens did not settle within %g s of the last frame (presses not done, a page "
        "loading or a screen moving); the screenshot shows them as they are\n",
        kScreenshotWaitSeconds);
    return true;
}

bool TavixApp::writeScreenshot(const oskit::gl::Image& image) {
    std::string error;
    if (!oskit::writePng(m_options.window.screenshot, image, &error)) {
        std::fprintf(stderr, "tavix-app: %s\n", error.c_str());
        m_screenshotFailed = true;
        return false;
    }
    m_screenshotWritten = true;
    return true;
}

int TavixApp::run() {
    const int status = runUntilQuit();
    // A run that ended early (handed its URL over, failed to start) begins its teardown here.
    player::teardownBegins();
    if (player::stopRequested()) {
        std::fprintf(stderr, "tavix-app: stopped by signal\n");
    }
    return status;
}

int TavixApp::runUntilQuit() {
    applySettings();
    if (const std::optional<int> handedOver = claimInstance()) {
        return *handedOver;
    }
    if (!openApplication()) {
        return 1;
    }
    oskit::Application& app = *m_app;
    // Until the game draws (it may wait for the network), the frames are black under the views.
    app.setFrameCallback([](const oskit::FrameTick&) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    });
    // A stop signal during the start (each step takes long on a busy machine) skips the steps left.
    if (player::stopRequested()) {
        return stoppedEarly();
    }
    // The platform's web pages need their engine set up before the game's script engine starts.
    if (!oskit::ui::WebView::isAvailable()) {
        std::fprintf(stderr, "tavix-app: no web engine: the platform's web pages will not load\n");
    }
    registerAppParts();
    m_delegate = std::make_unique<AppDelegate>();
    for (const auto& [key, value] : m_options.window.runtimeOptions) {
        m_delegate->setRuntimeOption(key, value);
    }
    if (!m_options.caFile.empty()) {
        m_delegate->setRuntimeOption("caFile", m_options.caFile);
    }
    m_delegate->observe(app);
    if (player::stopRequested()) {
        return stoppedEarly();
    }
    if (!m_delegate->didFinishLaunchingWithOptions()) {
        std::fprintf(stderr, "tavix-app: the runtime refused the root view controller\n");
        return 1;
    }
    applyOrientations();
    const auto resizeObserver = app.addObserver(oskit::AppNotification::DidResize, [this] {
        applyOrientations();
        QZNHelperBtn::screenResized();
    });
    connectOutsideWorld();
    ScriptedPresses presses(m_options.presses);
    presses.start(app);
    if (m_options.window.frames > 0) {
        waitForStartPage();
    }
    if (!m_options.window.screenshot.empty() && m_options.window.frames > 0) {
        const auto last = static_cast<std::uint64_t>(m_options.window.frames);
        app.addFrameSink([this](const oskit::PresentedFrame& frame) { writeScreenshot(frame.image); },
                         [this, last, &presses, &app](std::uint64_t number) {
                             return number >= last && !m_screenshotWritten && !m_screenshotFailed &&
                                    screenshotReady(presses.done() && screensSettled(app.runLoop()));
                         });
    }
    const auto signalTimer = player::quitOnStopSignal(app);
    if (!player::stopRequested()) {
        app.run();
    }
    app.runLoop().cancel(signalTimer);
    app.removeObserver(resizeObserver);
    // The picture the window shows: drawing one more frame for it (the game's scripts, its
    // drawing, the screens) would be most of a stop's work on a loaded machine.
    if (!m_options.window.screenshot.empty() && !m_screenshotWritten && !m_screenshotFailed) {
        writeScreenshot(app.shownFrame());
    }
    if (m_screenshotWritten) {
        std::printf("tavix-app: %llu frames, screenshot %s\n",
                    static_cast<unsigned long long>(app.presentedFrameCount()),
                    m_options.window.screenshot.c_str());
    }
    const int status = m_screenshotFailed ? 1 : 0;
    // The run is over: what the game stored goes to the disk now, as the teardown that would commit
    // it is skipped after a stop signal and may hang.
    WebStorage::flush();
    player::teardownBegins();
    endOnStopSignal(status);
    shutDown();
    return status;
}

int TavixApp::stoppedEarly() {
    if (!m_options.window.screenshot.empty()) {
        writeScreenshot(m_app->shownFrame());
    }
    const int status = m_screenshotFailed ? 1 : 0;
    player::teardownBegins();
    endOnStopSignal(status);
    return status;
}

void TavixApp::endOnStopSignal(int status) {
    if (!player::stopRequested()) {
        return;
    }
    // Stopped by a signal: what the app keeps is committed as it is written (each change of the
    // defaults, the keychain), the defaults once more here; the game's storage was flushed at the
    // end of the run (a second flush would wait for a locked file as long again, past the stop's
    // grace), and none is made before the run. The teardown (the runtime, the web engine, sound,
    // the network's threads, GL) is not waited for, as it can take longer than the stop's grace on
    // a busy machine.
    oskit::UserDefaults::synchronizeAll();
    // The instance's socket goes, so that the next start is the app (not a hand-over to none).
    m_instance.reset();
    std::fprintf(stderr, "tavix-app: stopped by signal\n");
    player::endProgram(status);
}

}  // namespace tavix::app
