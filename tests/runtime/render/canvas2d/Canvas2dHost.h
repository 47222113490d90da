#pragma once

#include <array>
#include <string>

#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "tests/runtime/render/webgl/AdapterHost.h"

namespace tavix::canvas2dtest {

// canvas2d(width, height) appends a canvas of that size to the body and gives its 2D context;
// pixel(ctx, x, y) reads one pixel back as "r,g,b,a"; spy(name, record) sees a native operation.
inline const char* kCanvasHelpers = R"(
function canvas2d(width, height) {
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    document.body.appendChild(canvas);
    return canvas.getContext("2d");
}
function pixel(ctx, x, y) {
    return Array.prototype.join.call(ctx.getImageData(x, y, 1, 1).data, ",");
}
// Replaces the native operation `name` of every 2D context with `record` (its arguments after the
// context), to see what the script layer sends.
function spy(name, record) {
    tavix_native._adapter.canvas2d.sink[name] = function (context, a, b, c) { record(a, b, c); };
}
)";

// The real host with the web-game adapter running `game` after the helpers, directly or batched.
class Canvas2dHost : public webgltest::AdapterHost {
public:
    explicit Canvas2dHost(const std::string& game, bool batched = false)
        : AdapterHost(std::string(kCanvasHelpers) + game, batched) {}
    Canvas2dHost(bool batched, const std::string& game) : Canvas2dHost(game, batched) {}

    // The pixel of the 2D context `ctx` (a script name) at (x, y) as "r,g,b,a".
    std::string pixel(const std::string& ctx, int x, int y) {
        return text("pixel(" + ctx + ", " + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
    // The native context behind the script's 2D context `ctx` (a script name); null when none.
    Canvas2dContext* native(const std::string& ctx) {
        ScriptEngine* engine = host->context()->scriptEngine();
        const std::string script = "tavix_native._adapter.canvas2d.nativeOf(" + ctx + ")";
        JSObjectRef wrapper = JSValueToObject(engine->globalContext(),
                                              engine->evaluateScript(script.c_str(), "test").raw(), nullptr);
        return wrapper ? dynamic_cast<Canvas2dContext*>(wrappedObject(wrapper)) : nullptr;
    }
    // The console lines at warning level or above.
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const std::string& line : lines.lines()) {
            if (line.find("WARN") != std::string::npos || line.find("ERROR") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

}  // namespace tavix::canvas2dtest
