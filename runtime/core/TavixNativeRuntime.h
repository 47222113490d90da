#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavix {
class ScriptCallbackHolder;
}

namespace tavix::TavixNative {

// Back ends of `tavix_native` that reach the runtime's own services: options, logs, alerts,
// timers and the host bridge.

// Nothing when the option is not set (script null), so that an option set to "" stays "".
std::optional<std::string> getOption(const std::string& key);
// Only the exact, case-sensitive name "Promise".
bool capability(const std::string& name);
// Levels 0..3 go to the script console log; others are dropped.
void log(int32_t level, const std::string& text);
// A line for the FPS board: kind 0 info, 1 warning, 2 error.
void sendFpsLog(const std::string& text, int32_t kind);
void alert(const std::string& message);
// 0 without a callback or without timers; otherwise the new timer's id.
uint32_t addTimer(ScriptCallbackHolder* callback, uint32_t delay, bool repeat);
void removeTimer(uint32_t id);
void sendInfoToPlugin(const std::string& json);
// Reload at the next frame; a non-empty URL becomes the option "Entry".
void reload(const std::string& url);
// Milliseconds on the current context's clock (the time base of onTick); 0 without a context.
double performanceNow();

}  // namespace tavix::TavixNative
