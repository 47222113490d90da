#include "platform_sdk/usercenter/DVSuSubNameModel.h"
#include "platform_sdk/usercenter/DVValueText.h"

using oskit::Value;

DVSuSubNameModel DVSuSubNameModel::fromValue(const Value& dictionary) {
    DVSuSubNameModel model;
    model.rolename = dvValueText(dictionary["rolename"]);
    model.zonename = dvValueText(dictionary["zonename"]);
    model.rolelevel = dvValueText(dictionary["rolelevel"]);
    model.lasttime = dvValueText(dictionary["lasttime"]);
    model.nickname = dvValueText(dictionary["nickname"]);
    model.username = dvValueText(dictionary["username"]);
    return model;
}

std::vector<DVSuSubNameModel> DVSuSubNameModel::modelsWithArray(const Value& list) {
    std::vector<DVSuSubNameModel> models;
    if (!list.isArray()) {
        return models;
    }
    models.reserve(list.count());
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (list.at(i).isDictionary()) {
            models.push_back(fromValue(list.at(i)));
        }
    }
    return models;
}

bool DVSuSubNameModel::isLast() const {
    return Value(lasttime).boolValue();
}
