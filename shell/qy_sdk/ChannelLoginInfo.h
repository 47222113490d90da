#pragma once

#include "oskit/foundation/Value.h"

// The body of "/v1/user/channelLogin?": exactly "chl_appid" (the channel key), "chl_uid" (the
// channel user id), "chl_token" (the channel login's "user_token") and "customchl" (the channel's
// configuration value); an absent value leaves its key out.
struct ChannelLoginInfo {
    static oskit::Value make(const oskit::Value& chlAppid, const oskit::Value& chlUid,
                             const oskit::Value& chlToken, const oskit::Value& customchl);
};
