/*
 * Turns the server's sub-account dictionaries into models. modelWithDictionary reads one entry's
 * keys, and modelsIn applies it to each entry of the list under a key through DVReply::readList.
 */
#include "platform_sdk/views/DVSubViewModel.h"

#include "platform_sdk/core/DVReply.h"

DVSubViewModel DVSubViewModel::modelWithDictionary(const oskit::ValueReader& dictionary) {
    DVSubViewModel model;
    // The key "id" is the only one stored under a different field name.
    model.xiaohao_id = dictionary.numberValue("id");
    model.nickname = dictionary.textValue("nickname");
    model.username = dictionary.textValue("username");
    model.sign = dictionary.textValue("sign");
    model.login_time = dictionary.textValue("login_time");
    model.lasttime = dictionary.textValue("lasttime");
    return model;
}

std::optional<std::vector<DVSubViewModel>> DVSubViewModel::modelsIn(const oskit::ValueReader& reply,
                                                                    const char* key) {
    return DVReply::readList(reply, key, modelWithDictionary);
}
