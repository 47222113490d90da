#include "platform_sdk/usercenter/DVSuSubNameModel.h"

using oskit::Value;

namespace {

std::string subNameModelTextOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

}  // namespace

DVSuSubNameModel DVSuSubNameModel::fromValue(const Value& dictionary) {
    DVSuSubNameModel model;
    model.rolename = subNameModelTextOf(dictionary["rolename"]);
    model.zonename = subNameModelTextOf(dictionary["zonename"]);
    model.rolelevel = subNameModelTextOf(dictionary["rolelevel"]);
    model.lasttime = subNameModelTextOf(dictionary["lasttime"]);
    model.nickname = subNameModelTextOf(dictionary["nickname"]);
    model.username = subNameModelTextOf(dictionary["username"]);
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
