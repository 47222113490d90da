#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/app/Application.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/host/TavixNativeIOS.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/iOSNativeContext.h"
#include "tests/oskit/app/TestSupport.h"

namespace tavix::hosttest {

// A game that clears the screen red in its first `drawFrames` ticks and returns `tickResult`.
inline const char* kClearGame = R"(
var gl = tavix_native.createWebGLContext();
var ticks = 0, pauses = 0, resumes = 0, drawFrames = 1000, tickResult = true;
tavix_native.onTick = function (ms) {
    ticks++;
    if (ticks <= drawFrames) {
        gl.clearColor(1, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
    }
    return tickResult;
};
tavix_native.onPause = function () { pauses++; };
tavix_native.onResume = function () { resumes++; };
)";

// A headless application on virtual time, a data folder of its own and a front that starts a
// local game root holding `game.js`; the window is `width` x `height` points of `scale` pixels.
class HostFixture {
public:
    static constexpr const char* kFixtureImages = TAVIX_SOURCE_DIR "/tests/fixtures/images";

    explicit HostFixture(const std::string& gameScript = kClearGame, double width = 32, double height = 48,
                         double scale = 1.0)
        : m_loop(m_clock) {
        oskit::AppPaths::setDataDirectory(m_data.path());
        oskit::ApplicationOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.scale = scale;
        options.runLoop = &m_loop;
        app = std::make_unique<oskit::Application>(options);
        gameRoot = m_data.path() + "/game";
        std::filesystem::create_directories(gameRoot);
        // A game reads only its own files: the fixture images are copied into its folder, and a
        // script's paths to them lead there.
        std::filesystem::copy(kFixtureImages, gameRoot + "/images");
        std::string script = gameScript;
        for (size_t at = 0; (at = script.find(kFixtureImages, at)) != std::string::npos;) {
            script.replace(at, std::string(kFixtureImages).size(), gameRoot + "/images");
            at += gameRoot.size();
        }
        std::ofstream(gameRoot + "/game.js") << script;
        front = std::make_unique<TavixNativeIOS>();
        front->setExternalInterface("@onState",
                                    [this](const std::string& v) { events.emplace_back("@onState", v); });
        front->setExternalInterface("@onError",
                                    [this](const std::string& v) { events.emplace_back("@onError", v); });
        front->createEAGLView();
        app->start();
    }
    ~HostFixture() {
        // Host calls still queued would reach this fixture's functions after it is gone.
        deliverHostCalls();
        front->destroy();
        front.reset();
        app.reset();
        NativeOptions::clear();
        oskit::AppPaths::reset();
    }

    void startGame() {
        front->startGame(gameRoot);
        deliverHostCalls();
    }
    // Host functions run on the process's main run loop, apart from the display clock's loop.
    static void deliverHostCalls() { oskit::RunLoop::main().runUntilIdle(); }
    TavixNativePlayer_ios* player() const { return front->player(); }
    iOSNativeContext* context() const { return player()->getContext(); }
    // Runs one display refresh.
    void tick() {
        m_loop.advance(1.0 / 60.0);
        deliverHostCalls();
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            tick();
        }
    }
    // Ticks until the script expression `condition` holds; whether it does. Image loads finish on
    // task workers a loaded machine may run late, so the bound is a time, not a frame count.
    bool tickUntil(const std::string& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const std::string test = "String(!!(" + condition + "))";
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (evalText(test) != "true" && std::chrono::steady_clock::now() < deadline) {
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return evalText(test) == "true";
    }
    double eval(const char* script) const {
        ScriptEngine* engine = context()->scriptEngine();
        Variant result = engine->evaluateScript(script, "test");
        return result.kind() == VariantRaw ? JSValueToNumber(engine->globalContext(), result.raw(), nullptr)
                                           : result.toNumber();
    }
    // The value of `script` as text ("" when it threw).
    std::string evalText(const std::string& script) const {
        ScriptEngine* engine = context()->scriptEngine();
        Variant result = engine->evaluateScript(script.c_str(), "test");
        return result.kind() == VariantRaw
                   ? jsValueToStdString(ScriptValue{engine->globalContext(), result.raw()})
                   : std::string();
    }
    int countEvents(const std::string& name, const std::string& value) const {
        int count = 0;
        for (const auto& event : events) {
            count += event.first == name && event.second == value;
        }
        return count;
    }

    std::unique_ptr<oskit::Application> app;
    std::unique_ptr<TavixNativeIOS> front;
    std::string gameRoot;
    std::vector<std::pair<std::string, std::string>> events;

private:
    oskit::apptest::TemporaryDirectory m_data;
    oskit::VirtualClock m_clock;
    oskit::RunLoop m_loop;
};

}  // namespace tavix::hosttest
