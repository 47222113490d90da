/*
 * Keeps process-wide singletons: a function-local static gives each accessor one instance made on
 * first use, and reset copies a default-constructed object over it. loginStateChange updates the
 * login fields and then announces the change.
 */
#include "platform_sdk/channel_adapter/ChannelAdapterState.h"

#include "oskit/foundation/NotificationCenter.h"

ChannelAdapterState& ChannelAdapterState::defaultCooperater() {
    static ChannelAdapterState state;
    return state;
}

void ChannelAdapterState::loginStateChange(const ChannelLoginNotifyInfo& info) {
    // States other than 1 and 2 leave every field untouched and post nothing.
    if (info.state != 1 && info.state != 2) {
        return;
    }
    isLogin = info.state == 1;
    userNick = oskit::Value(info.userNick);
    userId = oskit::Value(info.uid);
    sessionId = oskit::Value(info.sessionId);
    // The fields are written before the post, so the state is already current when the
    // notification goes out.
    oskit::NotificationCenter::defaultCenter().post(info.getNotifyName(), nullptr, info.getNotifyDic());
}

void ChannelAdapterState::reset() {
    *this = ChannelAdapterState();
}

ChannelHelper& ChannelHelper::sharedInstance() {
    static ChannelHelper helper;
    return helper;
}

void ChannelHelper::reset() {
    *this = ChannelHelper();
}
