#pragma once

#include "platform_sdk/core/DVBaseResponse.h"

// Replies of the help and game-detail requests (read from the reply's "data").

struct HelpQQAndTel : DVBaseResponse {
    oskit::Value QQ;
    oskit::Value TEL;
    oskit::Value ttbRate;
    oskit::Value libaoShow;
    static HelpQQAndTel responseWithDic(const oskit::ValueReader& dic);
};

struct GameDetail : DVBaseResponse {
    oskit::Value iconURL;
    oskit::Value desc;
    oskit::Value downLoadURL;
    oskit::Value gameName;
    static GameDetail responseWithDic(const oskit::ValueReader& dic);
};
