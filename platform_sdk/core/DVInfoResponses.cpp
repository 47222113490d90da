#include "platform_sdk/core/DVInfoResponses.h"

using oskit::Value;

HelpQQAndTel HelpQQAndTel::responseWithDic(const Value& dic) {
    HelpQQAndTel model;
    readReplyKeys<HelpQQAndTel>(model, dic["data"],
                                {{"b", &HelpQQAndTel::QQ},
                                 {"z", &HelpQQAndTel::TEL},
                                 {"d", &HelpQQAndTel::mesage},
                                 {"c", &HelpQQAndTel::ttbRate},
                                 {"e", &HelpQQAndTel::libaoShow}});
    return model;
}

GameDetail GameDetail::responseWithDic(const Value& dic) {
    GameDetail model;
    readReplyKeys<GameDetail>(model, dic["data"],
                              {{"z", &GameDetail::iconURL},
                               {"b", &GameDetail::desc},
                               {"e", &GameDetail::downLoadURL},
                               {"f", &GameDetail::gameName}});
    return model;
}
