#pragma once

#include <cstdint>
#include <string>

#include "oskit/foundation/Value.h"

// The adapter's notices: each turns an event into a notification name and its userInfo (numbers
// as integers, texts as strings).
struct ChannelInitNotifyInfo {
    std::int64_t state = 1;

    static ChannelInitNotifyInfo info() { return {}; }
    std::string getNotifyName() const;
    // "error" 0 and "msg" "channel init success" for state 1; else -1 and "channel init fail".
    oskit::Value getNotifyDic() const;
};

struct ChannelLoginNotifyInfo {
    // 1 login, 2 logout.
    std::int64_t state = 1;
    std::string uid;
    std::string userNick;
    std::string sessionId;

    static ChannelLoginNotifyInfo info() { return {}; }
    // The login notification for state 1, the logout one otherwise.
    std::string getNotifyName() const;
    // State 1: "error" 0, "msg" "login success", "userId" and "sessionId" when not empty; otherwise
    // "error" 0, "msg" "logout".
    oskit::Value getNotifyDic() const;
};

struct ChannelRechargeNotifyInfo {
    std::int64_t state = 1;
    std::string message = "recharge message";
    // The channel SDK's order id, the game's order id, the platform's order id.
    std::string channelOrderID;
    std::string cpOrderID;
    std::string channelSDKOrderID;

    static ChannelRechargeNotifyInfo info() { return {}; }
    std::string getNotifyName() const;
    // "msg", "orderId", "cpOrderId", "sdkOrderId", and "error": 0 for state 1, -32 for 2, else -31.
    oskit::Value getNotifyDic() const;
};
