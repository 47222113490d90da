#include "tools/tavix-player/Player.h"

#include <GLES2/gl2.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "oskit/app/Png.h"
#include "oskit/ui/AlertController.h"
#include "runtime/host/TavixGameViewController.h"
#include "runtime/host/TavixJSConsoleView.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/services/network/DownloadResultJson.h"
#include "runtime/services/storage/WebStorage.h"
#include "tools/tavix-player/ApplicationLauncher.h"
#include "tools/tavix-player/StartPageStep.h"

namespace tavix::player {

namespace {

// How often the run loop looks for the first shown frame, after which start-up's heap is trimmed.
constexpr double kTrimPollSeconds = 0.05;

}  // namespace

Player::Player(PlayerOptions options) : m_options(std::move(options)) {}

bool Player::packageMode() const {
    // The last setting wins, as it does in the runtime's options.
    long mode = 0;
    for (const auto& [key, value] : m_options.runtimeOptions) {
        if (key == "runtime.mode") {
            mode = std::strtol(value.c_str(), nullptr, 10);
        }
    }
    return mode != 0;
}

Player::~Player() {
    if (m_front) {
        m_front->destroy();
        m_front.reset();
    }
    m_views.reset();
}

bool Player::startGame() {
    const std::string& game = m_options.game;
    std::string entry;
    if (game.find("://") != std::string::npos && game.rfind("file://", 0) != 0) {
        entry = game;
    } else {
        std::error_code error;
        entry = std::filesystem::absolute(game, error).lexically_normal().string();
        if (packageMode()) {
            // The mini-game and local-page modes start from a package file.
            if (!std::filesystem::is_regular_file(entry, error)) {
                std::fprintf(stderr, "tavix-player: %s: no such package file\n", game.c_str());
                return false;
            }
        } else if (TavixNativePlayer_ios::findEntryScript(entry).empty()) {
            std::fprintf(stderr, "tavix-player: %s: no game.js, main.js or index.js in that folder\n",
                         game.c_str());
            return false;
        }
    }
    m_front = std::make_unique<TavixNativeIOS>();
    m_front->config().showFPS = m_options.fpsBoard;
    for (const auto& [key, value] : m_options.runtimeOptions) {
        m_front->setStartOption(key, value);
    }
    // A game that fails to load (a download error, a missing script) says so.
    m_front->setExternalInterface("@onError", [](const std::string& value) {
        std::fprintf(stderr, "tavix-player: game error %s\n", downloadResultForLog(value).c_str());
    });
    if (m_options.console) {
        m_front->setOption("jsConsole", "YES");
        m_front->setOption("jsConsole.view", std::make_shared<TavixJSConsoleView>());
    }
    // Each step of the start takes long on a busy machine: a stop signal skips those left.
    if (stopRequested()) {
        return true;
    }
    TavixRTRootView* rootView = m_front->createEAGLView();
    // The player is its own host: its controller, the view layer's root, shows the game's root view.
    auto controller = std::make_shared<TavixGameViewController>(rootView->view());
    m_views->window().setRootViewController(controller);
    if (stopRequested()) {
        return true;
    }
    m_front->initWithViewController(controller);
    if (stopRequested()) {
        return true;
    }
    m_front->startGame(entry);
    return true;
}

void Player::waitForStartPage() {
    oskit::Application& app = *m_app;
    TavixNativePlayer_ios* player = m_front ? m_front->player() : nullptr;
    // Frame steps deliver the downloads; they run unseen so that every counted frame shows the game.
    while (player && player->getContext() && player->getContext()->state() == RunStateInitial &&
           !stopRequested()) {
        stepWhileStartPageLoads(app, *player);
    }
}

bool Player::openApplication() {
    oskit::ApplicationOptions options;
    options.headless = m_options.headless;
    options.width = m_options.width;
    options.height = m_options.height;
    options.fitToScreen = !m_options.sizeGiven;
    options.scale = m_options.scale;
    options.frames = m_options.frames;
    options.title = "Tavix Player";
    m_app = player::openApplication(options, "tavix-player");
    return m_app != nullptr;
}

bool Player::drawFrame(const oskit::FrameTick&) {
    const auto& c = m_options.color;
    glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

bool Player::writeScreenshot(const oskit::gl::Image& image) {
    std::string error;
    if (!oskit::writePng(m_options.screenshot, image, &error)) {
        std::fprintf(stderr, "tavix-player: %s\n", error.c_str());
        m_screenshotFailed = true;
        return false;
    }
    m_screenshotWritten = true;
    return true;
}

void Player::showAlert(const std::string& message) {
    auto alert = std::make_shared<oskit::ui::AlertController>("Tavix Player", message);
    alert->addAction({"OK", oskit::ui::AlertActionStyle::Default, {}});
    m_views->window().rootViewController()->present(alert, false);
}

int Player::run() {
    if (!openApplication()) {
        return 1;
    }
    oskit::Application& app = *m_app;
    app.setFrameCallback([this](const oskit::FrameTick& tick) { return drawFrame(tick); });
    m_views = std::make_unique<oskit::ui::WindowHost>(app);
    // A stop signal during the start skips what is left of it, and the run: the screenshot is
    // taken at once (the application is there to take it), within the stop's grace.
    if (!stopRequested() && !m_options.game.empty() && !startGame()) {
        return 1;
    }
    if (!stopRequested() && !m_options.alert.empty()) {
        showAlert(m_options.alert);
    }

    if (!stopRequested() && m_options.frames > 0) {
        waitForStartPage();
    }

    if (!m_options.screenshot.empty() && m_options.frames > 0) {
        const std::uint64_t last = static_cast<std::uint64_t>(m_options.frames);
        app.addFrameSink([this](const oskit::PresentedFrame& frame) { writeScreenshot(frame.image); },
                         [last](std::uint64_t number) { return number == last; });
    }

    const auto signalTimer = quitOnStopSignal(app);
    // Starting frees much of what it needed (script text and its copies, decode buffers); once the
    // first frame is shown, that freed heap goes back to the system instead of idling in the process.
    bool trimmed = false;
    const auto trimTimer = app.runLoop().addTimer(kTrimPollSeconds, [&app, &trimmed] {
        if (!trimmed && app.presentedFrameCount() > 0) {
            trimmed = true;
            malloc_trim(0);
        }
    });

    if (!stopRequested()) {
        app.run();
    }

    app.runLoop().cancel(trimTimer);
    app.runLoop().cancel(signalTimer);
    // The run is over: what the game stored goes to the disk now, as the teardown that would commit
    // it is skipped after a stop signal and may hang.
    WebStorage::flush();

    if (!m_options.screenshot.empty() && !m_screenshotWritten && !m_screenshotFailed) {
        writeScreenshot(app.shownFrame());
    }
    if (m_screenshotWritten) {
        std::printf("tavix-player: %llu frames, screenshot %s\n",
                    static_cast<unsigned long long>(app.presentedFrameCount()), m_options.screenshot.c_str());
    }
    return m_screenshotFailed ? 1 : 0;
}

}  // namespace tavix::player
