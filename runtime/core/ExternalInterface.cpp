/*
 * Connects the script and the host: a registry maps names to shared holders of host functions,
 * script messages are parsed into queued host calls, and replies go back through the script
 * object's invokeCallback. Queued calls are drained by runHostCalls in bounded turns on the main
 * run loop, with a byte total kept beside the queue so its size can be capped. Each operation is
 * also posted to the notification hub.
 */
#include "runtime/core/ExternalInterface.h"

#include "oskit/dispatch/RunLoop.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/CoreObject.h"
#include "runtime/core/JsonText.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NotificationHub.h"

#include <rapidjson/document.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>

namespace tavix {

namespace {

using HostFunctionHolder = std::shared_ptr<const ExternalInterface::HostFunction>;

// Calls waiting for the host, handed over a few at a time so that a game sending thousands in one
// frame cannot hold the main loop (frames, input, the stop signal) for long. Main thread only.
struct PendingCalls {
    struct Call {
        HostFunctionHolder function;
        std::string value;
    };
    std::deque<Call> calls;
    // Sum of the sizes of the waiting values; raised when a call is queued, lowered before it
    // runs, and kept at most kMaxPendingBytes by callNative.
    std::size_t bytes = 0;
    // True while a runHostCalls run is posted and not yet started, so at most one is pending.
    bool scheduled = false;
};

PendingCalls& pendingCalls() {
    static PendingCalls pending;
    return pending;
}

void scheduleHostCalls(double delaySeconds);

void runHostCalls() {
    PendingCalls& pending = pendingCalls();
    // Cleared first: a host function that queues another call then posts a fresh turn at once, and
    // the check at the end finds one already posted.
    pending.scheduled = false;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::microseconds(ExternalInterface::kTurnMicroseconds);
    // At least one call runs per turn, and the clock is read only after a call, so one long call
    // is never cut; 100 quick calls run as turns of 32, 32, 32 and 4.
    for (std::size_t ran = 0; ran < ExternalInterface::kCallsPerTurn && !pending.calls.empty(); ++ran) {
        PendingCalls::Call call = std::move(pending.calls.front());
        pending.calls.pop_front();
        // Lowered before the call, so the room it frees counts for calls the host function makes.
        pending.bytes -= call.value.size();
        (*call.function)(call.value);
        if (std::chrono::steady_clock::now() >= end) {
            break;
        }
    }
    if (!pending.calls.empty()) {
        scheduleHostCalls(ExternalInterface::kTurnPauseSeconds);
    }
}

void scheduleHostCalls(double delaySeconds) {
    PendingCalls& pending = pendingCalls();
    if (pending.scheduled) {
        return;
    }
    pending.scheduled = true;
    if (delaySeconds > 0) {
        oskit::RunLoop::main().postDelayed(delaySeconds, runHostCalls);
    } else {
        oskit::RunLoop::main().post(runHostCalls);
    }
}

std::map<std::string, HostFunctionHolder>& registry() {
    static std::map<std::string, HostFunctionHolder> functions;
    return functions;
}

bool currentContextInDebugMode() {
    NativeContext* context = NativeContext::current();
    return context && context->debugMode();
}

// A member as text: strings as they are, other values as their JSON, a missing member empty.
std::string memberText(const rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd()) {
        return std::string();
    }
    if (member->value.IsString()) {
        return std::string(member->value.GetString(), member->value.GetStringLength());
    }
    return jsonToString(member->value);
}

}  // namespace

void ExternalInterface::registerNative(const std::string& name, HostFunction function) {
    if (name.find('|') != std::string::npos) {
        logMessage(LogWarning, "Warning: function name (%s) have illegal character", name.c_str());
        return;
    }
    // The "add" event goes out before the duplicate check, so it is posted for a replacement too.
    postEvent("add", name, "");
    auto& functions = registry();
    if (functions.contains(name)) {
        logMessage(LogWarning, "Warning: %s already exists.", name.c_str());
    }
    functions[name] = std::make_shared<const HostFunction>(std::move(function));
}

bool ExternalInterface::isRegistered(const std::string& name) {
    return registry().contains(name);
}

void ExternalInterface::callFromJs(const std::string& json) {
    if (json.size() > kMaxMessageBytes) {
        logMessage(LogError, "ExternalInterface: a message of %zu bytes is refused (the limit is %zu).",
                   json.size(), kMaxMessageBytes);
        return;
    }
    rapidjson::Document document;
    if (!parseJsonText(document, json) || !document.IsObject()) {
        logMessage(LogError, "ExternalInterface: message is not a JSON object.");
        return;
    }
    auto nameMember = document.FindMember("functionName");
    std::string name;
    // A missing or non-string functionName leaves the name empty, which is logged and dropped
    // below, after the debug line.
    if (nameMember != document.MemberEnd() && nameMember->value.IsString()) {
        name.assign(nameMember->value.GetString(), nameMember->value.GetStringLength());
    }
    // An object value reaches the host as its JSON text, a string value as the bare string.
    std::string value = memberText(document, "value");
    // Values carry login tokens and payment data: the log gets their length only.
    if (currentContextInDebugMode()) {
        logMessage(LogInfo, "External: ToNative -> %s(%zu bytes)", name.c_str(), value.size());
    }
    if (name.empty()) {
        logMessage(LogError, "ExternalInterface: length of functionName is 0.");
        return;
    }
    callNative(name, value);
}

void ExternalInterface::callNative(const std::string& name, const std::string& value) {
    auto it = registry().find(name);
    if (it == registry().end()) {
        // The runtime's own notices ("@onState", "@tavixGameStarted" ...) reach a host only when
        // it listens for them; one that does not is no fault.
        logMessage(name.starts_with('@') ? LogDebug : LogWarning, "%s is not found.", name.c_str());
        return;
    }
    PendingCalls& pending = pendingCalls();
    // Since bytes never exceeds kMaxPendingBytes, an empty value always passes; a 2 MiB value is
    // refused while more than 6 MiB wait.
    if (pending.bytes + value.size() > kMaxPendingBytes) {
        logMessage(LogError, "ExternalInterface: %s refused, %zu calls (%zu bytes) are already waiting.",
                   name.c_str(), pending.calls.size(), pending.bytes);
        return;
    }
    postEvent("callnative", name, value);
    // The call keeps its own holder and value: a later replacement or reset does not touch it.
    pending.bytes += value.size();
    pending.calls.push_back({it->second, value});
    scheduleHostCalls(0);
}

void ExternalInterface::queueCallJs(const std::string& name, const std::string& value,
                                    NativeContext* context) {
    postEvent("calljs", name, value);
    // name and value are copied into the task; the context pointer is only compared until it
    // matches the current one, and a null context skips the check so callJs logs that no receiver
    // exists.
    AsyncTaskSystem::postToMain([name, value, context] {
        // A reload may have replaced the context since: the call belonged to the old game.
        if (context && context != NativeContext::current()) {
            logMessage(LogWarning, "ExternalInterface: %s dropped, its context has ended", name.c_str());
            return;
        }
        callJs(name, value, context);
    });
}

void ExternalInterface::callJs(const std::string& name, const std::string& value, NativeContext* context) {
    if (context && context->debugMode()) {
        logMessage(LogInfo, "External: ToJS -> %s(%zu bytes)", name.c_str(), value.size());
    }
    std::string json = messageJson(name, value);
    // Without the script's tavix_native object there is nowhere to deliver; the reply is dropped
    // with a warning.
    CoreObject* tavixNative = context ? context->tavixNative().get() : nullptr;
    if (!tavixNative) {
        logMessage(LogWarning, "ExternalInterface is unregistered");
        return;
    }
    Variant argument = Variant::fromString(json.data(), json.size());
    // The reply goes to invokeCallback as one string argument holding {"functionName","value"};
    // its return value is ignored.
    CoreObject::callMethod(tavixNative, VariantUndefined, "invokeCallback", 1, &argument);
}

std::string ExternalInterface::messageJson(const std::string& name, const std::string& value) {
    return jsonTextObject({{"functionName", name}, {"value", value}});
}

std::string ExternalInterface::globalEventJson(const std::string& command, const char* dataJson) {
    // command and dataJson are pasted in as they stand, so command must need no JSON escaping and
    // dataJson must already be JSON: "pause" with null data gives {"cmd": "pause"}.
    std::string json = "{\"cmd\": \"" + command + "\"";
    if (dataJson) {
        json += ",\"data\":";
        json += dataJson;
    }
    json += "}";
    return json;
}

void ExternalInterface::sendGlobalEvent(const std::string& command, const char* dataJson) {
    callJs("RTGlobalEvent", globalEventJson(command, dataJson), NativeContext::current());
}

void ExternalInterface::reportState(const std::string& state) {
    callNative("@onState", "{\"state\":\"" + state + "\"}");
}

void ExternalInterface::reportLoadError(const char* downloadResultJson) {
    if (!downloadResultJson) {
        return;
    }
    rapidjson::Document result;
    result.Parse(downloadResultJson);
    std::string url;
    int code = 0;
    // Unparseable or non-object text still reports, with an empty URL and code 0; a non-integer
    // code also stays 0.
    if (!result.HasParseError() && result.IsObject()) {
        url = memberText(result, "url");
        auto codeMember = result.FindMember("code");
        if (codeMember != result.MemberEnd() && codeMember->value.IsInt()) {
            code = codeMember->value.GetInt();
        }
    }
    // The code is turned into text by std::to_string (404 becomes "404") before going into the
    // object.
    callNative("@onError", jsonTextObject({{"error", "load"}, {"url", url}, {"code", std::to_string(code)}}));
}

void ExternalInterface::reportJsError(const std::string& text) {
    callNative("@onJSError", text);
}

void ExternalInterface::postEvent(const std::string& op, const std::string& name, const std::string& value) {
    NotificationHub::post(kNotification, {{"op", op}, {"name", name}, {"value", value}});
}

void ExternalInterface::reset() {
    postEvent("reset", "", "");
    registry().clear();
}

}  // namespace tavix
