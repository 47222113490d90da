#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "oskit/app/Application.h"
#include "oskit/app/SingleInstance.h"
#include "oskit/gl/Pixels.h"
#include "shell/AppDelegate.h"
#include "tools/tavix-app/AppOptions.h"

namespace tavix::app {

// The app's process: the application (windowed, or headless as asked or as a fallback), the
// settings from the command line, the application delegate's launch, the life-cycle events, the
// URLs handed to the app (one instance per user takes them), links to the desktop's browser, the
// window's orientation and the screenshot.
class TavixApp {
public:
    explicit TavixApp(AppOptions options);
    ~TavixApp();

    // Runs until the last frame (--frames), the window is closed or SIGINT/SIGTERM (caught with
    // player::catchStopSignals), and begins the teardown. Returns the process exit status.
    int run();

private:
    int runUntilQuit();
    bool openApplication();
    // The exit status when this start only hands its URL to the running instance.
    std::optional<int> claimInstance();
    // Links, URLs handed to the app and the demo's stand-ins, once the delegate has launched.
    void connectOutsideWorld();
    // Turns the window when its shape is one the app and its root controller do not allow.
    void applyOrientations();
    void applySettings() const;
    // With --frames: unseen frame steps until the start page loaded or failed (or the time-out).
    void waitForStartPage();
    // Whether the frame drawn now is the screenshot's: once the screens have `settled`, or past the
    // wait's time-out (said on standard error).
    bool screenshotReady(bool settled);
    bool writeScreenshot(const oskit::gl::Image& image);
    void shutDown();
    // A stop signal came during the start: the screenshot, and the end (endOnStopSignal).
    int stoppedEarly();
    // After a stop signal: commits what the app keeps and ends the process with `status` at once.
    void endOnStopSignal(int status);

    AppOptions m_options;
    std::unique_ptr<oskit::Application> m_app;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<oskit::SingleInstance> m_instance;
    bool m_screenshotWritten = false;
    bool m_screenshotFailed = false;
    std::optional<std::chrono::steady_clock::time_point> m_screenshotDeadline;
};

}  // namespace tavix::app
