#pragma once

#include <memory>
#include <string>

#include "oskit/app/Application.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/host/TavixNativeIOS.h"
#include "tools/tavix-player/PlayerOptions.h"

namespace tavix::player {

// The player's wiring: the application (windowed, or headless as asked or as a fallback), the frame
// callback, the screenshot. Later the runtime is started here.
class Player {
public:
    explicit Player(PlayerOptions options);
    ~Player();

    // Runs until the last frame (--frames), the window is closed or SIGINT/SIGTERM (caught with
    // catchStopSignals). Returns the process exit status.
    int run();

    oskit::Application* application() const { return m_app.get(); }
    oskit::ui::WindowHost* viewLayer() const { return m_views.get(); }

private:
    bool openApplication();
    bool drawFrame(const oskit::FrameTick& tick);
    bool writeScreenshot(const oskit::gl::Image& image);
    void showAlert(const std::string& message);
    // With --frames: runs unseen frame steps until the game's start page loaded or failed.
    void waitForStartPage();

    PlayerOptions m_options;
    std::unique_ptr<oskit::Application> m_app;
    bool startGame();
    // True in the run modes that start from a package file (mini game, local page).
    bool packageMode() const;

    std::unique_ptr<TavixNativeIOS> m_front;         // the runtime; goes before the views and the app
    std::unique_ptr<oskit::ui::WindowHost> m_views;  // the view layer over the game; goes before the app
    bool m_screenshotWritten = false;
    bool m_screenshotFailed = false;
};

}  // namespace tavix::player
