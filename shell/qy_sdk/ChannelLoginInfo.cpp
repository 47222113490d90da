/*
 * Builds the channel-login request body as a dictionary holding the four given values under their
 * fixed keys, each passed on as received.
 */
#include "shell/qy_sdk/ChannelLoginInfo.h"

oskit::Value ChannelLoginInfo::make(const oskit::Value& chlAppid, const oskit::Value& chlUid,
                                    const oskit::Value& chlToken, const oskit::Value& customchl) {
    oskit::Value info = oskit::Value(oskit::ValueDictionary{});
    info.set("chl_appid", chlAppid);
    info.set("chl_uid", chlUid);
    info.set("chl_token", chlToken);
    info.set("customchl", customchl);
    return info;
}
