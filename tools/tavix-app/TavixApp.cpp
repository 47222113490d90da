#include "tools/tavix-app/TavixApp.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>

#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/app/Png.h"
#include "tools/tavix-player/ApplicationLauncher.h"
#include "platform_sdk/core/DVSettings.h"
#include "runtime/host/TavixNativeIOS.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/iOSNativeContext.h"
#include "shell/AppRegistrations.h"
#include "shell/Login.h"
#include "shell/ShellSettings.h"
#include "shell/ViewController.h"
#include "shell/qy_sdk/QYSettings.h"

namespace tavix::app {

namespace {

constexpr double kStartPagePollSeconds = 0.005;

}  // namespace

TavixApp::TavixApp(AppOptions options) : m_options(std::move(options)) {}

TavixApp::~TavixApp() {
    shutDown();
}

void TavixApp::shutDown() {
    // In order, while everything each part points into is still there: the delegate (the runtime
    // front, the game's bridge, its observations), then the channel SDK (its adapter, its
    // observations and its server client), before exit handlers destroy the singletons.
    m_delegate.reset();
    ChannelSDK::shared().reset();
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
    DVSettings platform = DVSettings::current();
    if (!m_options.platformServer.empty()) {
        platform.platformOrigin = m_options.platformServer;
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
    options.scale = m_options.window.scale;
    options.frames = m_options.window.frames;
    options.title = "Tavix";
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
        player->update();
        m_app->runLoop().runOnce(kStartPagePollSeconds);
    }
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
    const int status = player::runWithStopSignals([this] { return runWithSignals(); });
    if (player::stopRequested()) {
        std::fprintf(stderr, "tavix-app: stopped by signal\n");
    }
    return status;
}

int TavixApp::runWithSignals() {
    applySettings();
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
    AppRegistrations::registerAll();
    m_delegate = std::make_unique<AppDelegate>();
    if (!m_options.caFile.empty()) {
        m_delegate->setRuntimeOption("caFile", m_options.caFile);
    }
    m_delegate->observe(app);
    if (!m_delegate->didFinishLaunchingWithOptions()) {
        std::fprintf(stderr, "tavix-app: the runtime refused the root view controller\n");
        return 1;
    }
    if (m_options.directLogin) {
        auto login = std::make_shared<Login>();
        login->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverFullScreen);
        m_delegate->rootViewController()->present(login, false);
    }
    if (m_options.window.frames > 0) {
        waitForStartPage();
    }
    if (!m_options.window.screenshot.empty() && m_options.window.frames > 0) {
        const auto last = static_cast<std::uint64_t>(m_options.window.frames);
        app.addFrameSink([this](const oskit::PresentedFrame& frame) { writeScreenshot(frame.image); },
                         [last](std::uint64_t number) { return number == last; });
    }
    const auto signalTimer = player::quitOnStopSignal(app);
    app.run();
    app.runLoop().cancel(signalTimer);
    if (!m_options.window.screenshot.empty() && !m_screenshotWritten && !m_screenshotFailed) {
        writeScreenshot(app.captureFrame());
    }
    shutDown();
    if (m_screenshotWritten) {
        std::printf("tavix-app: %llu frames, screenshot %s\n",
                    static_cast<unsigned long long>(app.presentedFrameCount()),
                    m_options.window.screenshot.c_str());
    }
    return m_screenshotFailed ? 1 : 0;
}

}  // namespace tavix::app
