/*
 * Turns each adapter event into a notification name and a userInfo dictionary. Each type decides
 * from its own state field alone, and 1 is the success or login value.
 */
#include "platform_sdk/channel_adapter/ChannelNotifyInfo.h"

#include "channel_sdk/ChannelAdapterProtocol.h"

using oskit::Value;

std::string ChannelInitNotifyInfo::getNotifyName() const {
    return ChannelAdapterInitNotification;
}

Value ChannelInitNotifyInfo::getNotifyDic() const {
    const bool success = state == 1;
    return Value::dictionary(
        {{"error", success ? 0 : -1}, {"msg", success ? "channel init success" : "channel init fail"}});
}

std::string ChannelLoginNotifyInfo::getNotifyName() const {
    return state == 1 ? ChannelAdapterLoginNotification : ChannelAdapterLogoutNotification;
}

Value ChannelLoginNotifyInfo::getNotifyDic() const {
    // Any state but 1 counts as a logout here, not only 2.
    if (state != 1) {
        return Value::dictionary({{"error", 0}, {"msg", "logout"}});
    }
    Value dic = Value::dictionary({{"error", 0}, {"msg", "login success"}});
    // Empty ids are left out rather than sent as empty strings, so observers find the key only
    // when it holds a value.
    if (!uid.empty()) {
        dic.set("userId", Value(uid));
    }
    if (!sessionId.empty()) {
        dic.set("sessionId", Value(sessionId));
    }
    return dic;
}

std::string ChannelRechargeNotifyInfo::getNotifyName() const {
    return ChannelAdapterRechargeNotification;
}

Value ChannelRechargeNotifyInfo::getNotifyDic() const {
    // For example, state 2 gives -32, while 0, 3 or any other value gives -31.
    const std::int64_t error = state == 1 ? 0 : state == 2 ? -32 : -31;
    return Value::dictionary({{"msg", message},
                              {"orderId", channelOrderID},
                              {"cpOrderId", cpOrderID},
                              {"sdkOrderId", channelSDKOrderID},
                              {"error", error}});
}
