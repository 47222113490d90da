#pragma once

#include <memory>
#include <string>

#include "channel_sdk/ChannelRecords.h"
#include "oskit/foundation/Value.h"
#include "platform_sdk/channel_adapter/ChannelNotifyInfo.h"

// The adapter's login and order state, one per process. Before the first login the user id, nick
// and session are absent; a logout makes them empty texts.
class ChannelAdapterState {
public:
    static ChannelAdapterState& defaultCooperater();

    oskit::Value channelCfgDic;
    bool isLogin = false;
    oskit::Value userId;
    oskit::Value userNick;
    oskit::Value sessionId;
    // Data the channel SDK hands over after verifying a login, and before a payment.
    oskit::Value userDict = oskit::Value(oskit::ValueDictionary());
    oskit::Value payDict = oskit::Value(oskit::ValueDictionary());
    // The last payment's arguments.
    std::string orderId;
    ChannelProductInfo productInfo;
    ChannelRoleInfo roleInfo;

    // A login (1) or logout (2) notice: takes its user, nick and session and posts its
    // notification; other states are ignored.
    void loginStateChange(const ChannelLoginNotifyInfo& info);

    // Back to the state of a new process (tests).
    void reset();
};

// The adapter's view of the platform login window, one per process.
class ChannelHelper {
public:
    static ChannelHelper& sharedInstance();

    // The platform login's real-name status ("0" not verified); absent before the first login.
    oskit::Value rzStatus;
    // A login window opened for the channel SDK has not yet answered with success or the
    // user-centre logout.
    bool hasShowLogin = false;

    void reset();
};
