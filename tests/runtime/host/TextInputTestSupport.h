#pragma once

#include <memory>
#include <string>

#include "oskit/ui/TestDriver.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/host/InputBoxImp.h"
#include "runtime/host/TavixRTRootView.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix::hosttest {

// A running game in a 320 x 480 window with the view layer over it (as tavix-player has) and a
// phone keyboard 216 points high. Scripts log into `log`; `takeLog()` gives the entries joined
// with " | " and empties it.
class TextInputHost {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 480;
    // The simulated keyboard's height.
    static constexpr double kKeyboardHeight = 216;

    explicit TextInputHost(const std::string& game) {
        host = std::make_unique<HostFixture>("var log = [];\n" + game, kWidth, kHeight);
        layer = std::make_unique<oskit::ui::WindowHost>(*host->app);
        driver = std::make_unique<oskit::ui::TestDriver>(layer->window());
        host->startGame();
        host->tick();
    }
    ~TextInputHost() {
        // As in the player: the runtime goes first, then the view layer, then the application.
        host->front->destroy();
        driver.reset();
        layer.reset();
        host.reset();
    }
    TextInputHost(const TextInputHost&) = delete;
    TextInputHost& operator=(const TextInputHost&) = delete;

    InputBoxImp& input() const { return *host->context()->textInput(); }
    oskit::ui::Window& window() const { return layer->window(); }
    oskit::ui::SimulatedKeyboard& keyboard() const { return driver->keyboard(); }
    // The view over the game that box edits go into.
    oskit::ui::View& container() const { return *host->player()->rootView()->containerView(); }
    std::string run(const std::string& script) const { return host->evalText(script); }
    std::string takeLog() const { return host->evalText("log.splice(0, log.length).join(' | ')"); }
    // A touch on the window at (x, y) points, as the window system reports it.
    void touchWindow(double x, double y) const {
        for (oskit::TouchPhase phase : {oskit::TouchPhase::Began, oskit::TouchPhase::Ended}) {
            oskit::TouchEvent event;
            event.phase = phase;
            event.touches.push_back(oskit::Touch{1, static_cast<float>(x), static_cast<float>(y)});
            host->app->injectTouch(event);
        }
    }

    std::unique_ptr<HostFixture> host;
    std::unique_ptr<oskit::ui::WindowHost> layer;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};

}  // namespace tavix::hosttest
