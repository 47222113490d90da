#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptEngine.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix::webgltest {

// The real host with the web-game adapter running `game` in a 64 x 64 window, the batched WebGL
// path on or off, and the console's lines.
class AdapterHost {
public:
    AdapterHost(const std::string& game, bool batched) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setConsoleSink([this](int, const char* tag, const char* text) {
            lines.push_back(std::string(tag) + ":" + text);
        });
        host = std::make_unique<hosttest::HostFixture>(game, 64, 64);
        host->front->config().enableGLBatch = batched;
        host->startGame();
    }
    ~AdapterHost() {
        host.reset();
        setConsoleSink(nullptr);
    }
    AdapterHost(const AdapterHost&) = delete;
    AdapterHost& operator=(const AdapterHost&) = delete;

    // The value of `script` as text ("" when it threw).
    std::string text(const std::string& script) {
        ScriptEngine* engine = host->context()->scriptEngine();
        Variant result = engine->evaluateScript(script.c_str(), "test");
        return result.kind() == VariantRaw
                   ? jsValueToStdString(ScriptValue{engine->globalContext(), result.raw()})
                   : std::string();
    }
    double number(const std::string& script) { return host->eval(script.c_str()); }
    // Ticks until the script expression `condition` holds (at most 100 frames); whether it holds.
    bool tickUntil(const std::string& condition) {
        const std::string test = "String(!!(" + condition + "))";
        for (int i = 0; i < 100 && text(test) != "true"; ++i) {
            host->tick();
        }
        return text(test) == "true";
    }
    // The console lines that report a failed GL or batch call.
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find("WebGL.") != std::string::npos || line.find("glbatch") != std::string::npos ||
                line.find("context lost") != std::string::npos || line.find("Error") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::unique_ptr<hosttest::HostFixture> host;
    std::vector<std::string> lines;
};

}  // namespace tavix::webgltest
