#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "oskit/app/Application.h"
#include "oskit/media/VideoPlayer.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/services/media/NativeVideo.h"
#include "runtime/services/media/VideoView.h"
#include "runtime/services/media/VideoViewHolder.h"
#include "tests/runtime/services/media/MediaTestSupport.h"
#include "tests/support/LoopWait.h"

namespace tavix::test {

// Script video elements in an application with a view layer (headless, on a virtual clock), so
// that their players come up full screen. `makeVideo(path)` gives an element whose events go into
// `events` by name; `videoPath` is a one-second tiny video.
class VideoElementTest : public MediaEngineTest {
protected:
    void SetUp() override {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        oskit::ApplicationOptions options;
        options.headless = true;
        options.width = 180;
        options.height = 320;
        options.runLoop = &loop;
        app = std::make_unique<oskit::Application>(options);
        host = std::make_unique<oskit::ui::WindowHost>(*app);
        MediaEngineTest::SetUp();
        video = dir / "tiny.mp4";
        ASSERT_TRUE(testsupport::writeEncodedMedia(video, testsupport::tinyVideo(1.0)));
        eval(("var videoPath = '" + video + "';").c_str());
        eval(R"(
var fired = [];
function makeVideo(path) {
    var video = new tavix_native.NativeVideo();
    ["canplay", "ended", "error", "waiting"].forEach(function (name) {
        video.addEventListener(name, function () { fired.push(name); });
    });
    video.src = path;
    return video;
}
)");
        app->start();
    }
    void TearDown() override {
        MediaEngineTest::TearDown();
        // The driver's keyboard belongs to the host's window.
        m_driver.reset();
        host.reset();
        app.reset();
    }

    std::string fired() { return evalText("fired.join()"); }
    bool waitForEvents(int count) {
        return testsupport::runLoopUntil(loop, [&] { return evalText("fired.length") == std::to_string(count); });
    }
    NativeVideo& nativeVideo(const char* name) {
        return *privateObject<NativeVideo>(JSValueToObject(engine->globalContext(), eval(name), nullptr));
    }
    // Moves virtual time on a frame at a time (the decoders of every element keeping up) for
    // `seconds`, or until `done`.
    bool run(double seconds, const std::function<bool()>& done = {}) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            testsupport::runLoopUntil(loop, [&] { return keepsUp(); }, 2);
            loop.advance(1.0 / 30);
            runTimers();
            if (done && done()) {
                return true;
            }
        }
        return !done;
    }
    bool keepsUp() {
        const JSValueRef value = eval("typeof v === 'object' && v ? v : null");
        if (!JSValueIsObject(engine->globalContext(), value)) {
            return true;
        }
        auto* element = privateObject<NativeVideo>(JSValueToObject(engine->globalContext(), value, nullptr));
        oskit::media::VideoPlayer* player = element ? element->view().holder().player() : nullptr;
        return !player || player->isLikelyToKeepUp();
    }
    bool presented() const { return host->window().rootViewController()->presentedViewController() != nullptr; }
    oskit::ui::TestDriver& driver() {
        if (!m_driver) {
            m_driver = std::make_unique<oskit::ui::TestDriver>(host->window());
        }
        return *m_driver;
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    std::unique_ptr<oskit::Application> app;
    std::unique_ptr<oskit::ui::WindowHost> host;
    std::string video;

private:
    std::unique_ptr<oskit::ui::TestDriver> m_driver;
};

}  // namespace tavix::test
