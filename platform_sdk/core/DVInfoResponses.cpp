/*
 * Builds the help and game-detail models by mapping short keys of the reply's "data" object onto
 * members through readReplyKeys. Keys missing from these lists are not read.
 */
#include "platform_sdk/core/DVInfoResponses.h"

HelpQQAndTel HelpQQAndTel::responseWithDic(const oskit::ValueReader& dic) {
    HelpQQAndTel model;
    // Key "d" fills mesage, a member inherited from DVBaseResponse rather than declared on
    // HelpQQAndTel.
    readReplyKeys<HelpQQAndTel>(model, dic.object("data"),
                                {{"b", &HelpQQAndTel::QQ},
                                 {"z", &HelpQQAndTel::TEL},
                                 {"d", &HelpQQAndTel::mesage},
                                 {"c", &HelpQQAndTel::ttbRate},
                                 {"e", &HelpQQAndTel::libaoShow}});
    return model;
}

GameDetail GameDetail::responseWithDic(const oskit::ValueReader& dic) {
    GameDetail model;
    readReplyKeys<GameDetail>(model, dic.object("data"),
                              {{"z", &GameDetail::iconURL},
                               {"b", &GameDetail::desc},
                               {"e", &GameDetail::downLoadURL},
                               {"f", &GameDetail::gameName}});
    return model;
}
