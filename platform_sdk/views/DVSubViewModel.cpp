#include "platform_sdk/views/DVSubViewModel.h"

DVSubViewModel DVSubViewModel::modelWithDictionary(const oskit::Value& dictionary) {
    DVSubViewModel model;
    if (!dictionary.isDictionary()) {
        return model;
    }
    model.xiaohao_id = dictionary["id"];
    model.nickname = dictionary["nickname"];
    model.username = dictionary["username"];
    model.sign = dictionary["sign"];
    model.login_time = dictionary["login_time"];
    model.lasttime = dictionary["lasttime"];
    return model;
}

std::vector<DVSubViewModel> DVSubViewModel::modelsWithArray(const oskit::Value& list) {
    std::vector<DVSubViewModel> models;
    if (!list.isArray()) {
        return models;
    }
    for (const oskit::Value& entry : list.array()) {
        if (entry.isDictionary()) {
            models.push_back(modelWithDictionary(entry));
        }
    }
    return models;
}
