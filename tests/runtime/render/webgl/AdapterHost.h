#pragma once

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tavix::webgltest {

// Functions every game given to AdapterHost can use: canvasContext(width, height) appends a canvas
// of that size to the body and gives its WebGL context; shader(type, source) compiles a shader of
// the game's `gl`; nearestTexture() creates and binds a 2D texture of `gl` sampled nearest and
// clamped to its edges.
inline const char* kGameHelpers = R"(
function canvasContext(width, height) {
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    document.body.appendChild(canvas);
    return canvas.getContext("webgl");
}
function shader(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}
function nearestTexture() {
    var t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return t;
}
)";

// The real host with the web-game adapter running `game` (after kGameHelpers) in a 64 x 64 window,
// the batched WebGL path on or off, and the console's lines.
class AdapterHost {
public:
    static constexpr int kWindowSize = 64;

    AdapterHost(const std::string& game, bool batched) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        host = std::make_unique<hosttest::HostFixture>(kGameHelpers + game, kWindowSize, kWindowSize);
        host->front->config().enableGLBatch = batched;
        host->startGame();
    }
    ~AdapterHost() { host.reset(); }
    AdapterHost(const AdapterHost&) = delete;
    AdapterHost& operator=(const AdapterHost&) = delete;

    // The value of `script` as text ("" when it threw).
    std::string text(const std::string& script) { return host->evalText(script); }
    // Lays a canvas of the window's size over the whole window, one unit to a pixel, as a page's
    // style would place it.
    void coverWindowWithCanvas() {
        ScreenMetrics::setCanvasWidth(kWindowSize);
        ScreenMetrics::setCanvasHeight(kWindowSize);
        ScreenMetrics::setCanvasStyleWidth(ScreenMetrics::getWindowInnerWidth());
        ScreenMetrics::setCanvasStyleHeight(ScreenMetrics::getWindowInnerHeight());
        ScreenMetrics::setCanvasStyleLeft(0);
        ScreenMetrics::setCanvasStyleTop(0);
        ScreenMetrics::update();
    }
    double number(const std::string& script) { return host->eval(script.c_str()); }
    // Ticks until the script expression `condition` holds; whether it does. Image loads finish on
    // the task workers, which a busy machine may not run within any fixed number of frames, so
    // the bound is a generous time (a guard against hanging), not a frame count.
    bool tickUntil(const std::string& condition) {
        const std::string test = "String(!!(" + condition + "))";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; text(test) != "true" && std::chrono::steady_clock::now() < deadline; ++i) {
            host->tick();
            if (i >= 100) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return text(test) == "true";
    }
    // The console lines that report a failed GL or batch call.
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const std::string& line : lines.lines()) {
            if (line.find("WebGL.") != std::string::npos || line.find("glbatch") != std::string::npos ||
                line.find("context lost") != std::string::npos || line.find("Error") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    // The script's list `list` of [r, g, b, a] pixels (empty when it is no list).
    std::vector<std::array<int, 4>> pixelList(const std::string& list) {
        std::vector<std::array<int, 4>> pixels;
        const int count = static_cast<int>(number("(" + list + ") ? (" + list + ").length : 0"));
        for (int i = 0; i < count; ++i) {
            std::array<int, 4> pixel{};
            for (int c = 0; c < 4; ++c) {
                pixel[c] = static_cast<int>(
                    number("(" + list + ")[" + std::to_string(i) + "][" + std::to_string(c) + "]"));
            }
            pixels.push_back(pixel);
        }
        return pixels;
    }

    // Workers log too, while a test reads the lines.
    test::LogLines lines;
    std::unique_ptr<hosttest::HostFixture> host;
};

}  // namespace tavix::webgltest
