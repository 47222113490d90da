/*
 * Reads one sub-account from a reply dictionary, taking every field as text; a key that gives no
 * text becomes an empty string. modelsIn reads a list under a key, turning each entry through
 * fromValue. isLast reads lasttime as a boolean through Value.
 */
#include "platform_sdk/usercenter/DVSuSubNameModel.h"

#include "platform_sdk/core/DVReply.h"

using oskit::Value;

DVSuSubNameModel DVSuSubNameModel::fromValue(const oskit::ValueReader& dictionary) {
    DVSuSubNameModel model;
    model.rolename = dictionary.text("rolename").value_or("");
    model.zonename = dictionary.text("zonename").value_or("");
    model.rolelevel = dictionary.text("rolelevel").value_or("");
    model.lasttime = dictionary.text("lasttime").value_or("");
    model.nickname = dictionary.text("nickname").value_or("");
    model.username = dictionary.text("username").value_or("");
    return model;
}

std::optional<std::vector<DVSuSubNameModel>> DVSuSubNameModel::modelsIn(const oskit::ValueReader& reply,
                                                                        const char* key) {
    // DVReply::readList decides when the result is empty; each entry goes through fromValue.
    return DVReply::readList(reply, key, fromValue);
}

bool DVSuSubNameModel::isLast() const {
    return Value(lasttime).boolValue();
}
