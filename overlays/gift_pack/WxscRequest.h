#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "oskit/foundation/Value.h"
#include "shell/qy_sdk/ServerReply.h"

class timer;

// What the unlimited-recharge dialogs' requests share: the body's role fields and activity type,
// the minutes online, and one POST whose reply is logged and handed on whatever its code.
namespace WxscRequest {

// The activity type of every unlimited-recharge request.
inline constexpr std::int32_t kActType = 11;
// Notification the shop reloads its unlimited-recharge tab on; its object names the sender
// ("wxdc" a claim, "wxdclqdj" a tap report).
inline constexpr const char* kNotificationName = "wxscNotificationname";

// "server_id", "game_id" and "role_id" as stored now (one never stored is left out) and "act_type".
oskit::Value roleBody();
// Whole minutes the online counter has counted, at least 1, as decimal text.
std::string minutesOnline(const timer& counter);
// Posts `body` to `path`; `done` gets every reply the server answered (a transport failure is only
// logged by the client, the dialogs do nothing on it).
void post(const char* path, const oskit::Value& body, std::function<void(const ServerReply&)> done);
// Posts the shop's reload notification with `sender` ("wxdc", "wxdclqdj") as its object text.
void notifyShop(const std::string& sender);
// The object text of a reload notification (empty when it carries none).
std::string senderOf(const oskit::Value& userInfo);

}  // namespace WxscRequest
