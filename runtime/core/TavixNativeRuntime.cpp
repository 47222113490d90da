/*
 * Back-end halves of several `tavix_native` functions, each passing its work on to logging,
 * alerts, timers, the external interface or the current native context. A function that needs the
 * current context or timers does nothing, or returns 0, when there is none.
 */
#include "runtime/core/TavixNativeRuntime.h"

#include "runtime/core/AlertQueue.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/Timers.h"

namespace tavix::TavixNative {

// Worked case: an unset key returns each default as given, so the first read equals the first
// default and the second equals the second, giving none. A key stored with the first default's
// value fails the second comparison and is returned.
std::optional<std::string> getOption(const std::string& key) {
    // The option map offers no membership test: two different defaults tell "unset" from any value.
    std::string value = getOptionString(key, "\x01");
    if (value == "\x01" && getOptionString(key, "\x02") == "\x02") {
        return std::nullopt;
    }
    return value;
}

// Only the exact name "Promise" is reported as supported; every other name, the empty one
// included, gives false.
bool capability(const std::string& name) {
    return name == "Promise";
}

void log(int32_t level, const std::string& text) {
    // Levels outside 0 to 3, such as -1 or 4, are dropped silently.
    if (level >= 0 && level <= 3) {
        logJsMessage(level, text);
    }
}

void sendFpsLog(const std::string& text, int32_t kind) {
    if (NativeContext* context = NativeContext::current()) {
        context->boardLog(kind, text);
    }
}

void alert(const std::string& message) {
    showAlert(message);
}

uint32_t addTimer(ScriptCallbackHolder* callback, uint32_t delay, bool repeat) {
    Timers* timers = Timers::current();
    if (!callback || !timers) {
        // 0 stands for "no timer" when there is no callback or no current timers.
        return 0;
    }
    return timers->add(repeat, static_cast<int32_t>(delay), callback);
}

void removeTimer(uint32_t id) {
    if (Timers* timers = Timers::current()) {
        timers->remove(id);
    }
}

void sendInfoToPlugin(const std::string& json) {
    ExternalInterface::callFromJs(json);
}

void reload(const std::string& url) {
    if (NativeContext* context = NativeContext::current()) {
        context->requestReload(url);
    }
}

double performanceNow() {
    NativeContext* context = NativeContext::current();
    // Without a current context the clock reads 0.
    return context ? context->clockMilliseconds() : 0.0;
}

}  // namespace tavix::TavixNative
