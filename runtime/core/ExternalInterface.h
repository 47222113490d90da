#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tavix {

class NativeContext;

// The bridge between the game script and the host application. The host registers named
// functions; script calls them by name with one text value (JSON {"functionName","value"}); the
// host answers by name, delivered to the script's `tavix_native.invokeCallback` in the next frame
// step; runtime events reach the host under reserved names beginning with "@". Every operation is
// announced with the notification kNotification. Main thread only.
class ExternalInterface {
public:
    using HostFunction = std::function<void(const std::string& value)>;

    // Posted with the userInfo members "op" ("add", "callnative", "calljs", "reset"), "name", "value".
    static constexpr const char* kNotification = "TavixExCall2017N2";
    // A message from script longer than this is refused with a log line.
    static constexpr std::size_t kMaxMessageBytes = 1u << 20;
    // The host's functions run in turns of the main loop: at most this many calls, and no new one
    // after this long, then a pause of a frame while more wait.
    static constexpr std::size_t kCallsPerTurn = 32;
    static constexpr long kTurnMicroseconds = 8000;
    static constexpr double kTurnPauseSeconds = 1.0 / 60;
    // Calls are refused (with a log line) while the values of those waiting hold this many bytes.
    static constexpr std::size_t kMaxPendingBytes = 8u << 20;

    // A name containing '|' is refused; an existing name is replaced with a warning.
    static void registerNative(const std::string& name, HostFunction function);
    static bool isRegistered(const std::string& name);
    // The entry of the script's `sendInfoToPlugin`.
    static void callFromJs(const std::string& json);
    // Runs the host's function later on the main run loop, in order with the calls before it (see
    // kCallsPerTurn); unknown names only warn.
    static void callNative(const std::string& name, const std::string& value);
    // Calls the script in the next run of the main-thread callbacks.
    static void queueCallJs(const std::string& name, const std::string& value, NativeContext* context);
    static void callJs(const std::string& name, const std::string& value, NativeContext* context);
    // "RTGlobalEvent" at once with {"cmd": command[,"data":data]}; `dataJson` may be null.
    static void sendGlobalEvent(const std::string& command, const char* dataJson);
    static void reportState(const std::string& state);
    // From a download result {"url","code"}; null does nothing.
    static void reportLoadError(const char* downloadResultJson);
    static void reportJsError(const std::string& text);
    static void postEvent(const std::string& op, const std::string& name, const std::string& value);
    static void reset();

    // The global-event text as sendGlobalEvent builds it.
    static std::string globalEventJson(const std::string& command, const char* dataJson);
    // The message {"functionName": name, "value": value} written compactly.
    static std::string messageJson(const std::string& name, const std::string& value);
};

}  // namespace tavix
