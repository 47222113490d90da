#include "platform_sdk/usercenter/DVUserMsgModel.h"

#include "platform_sdk/views/DVToast.h"

DVUserMsgModel DVUserMsgModel::fromValue(const oskit::Value& dictionary) {
    DVUserMsgModel model;
    model.msgId = dictionary["id"];
    model.status = DVTextOf(dictionary["status"]);
    model.title = DVTextOf(dictionary["title"]);
    model.content = DVTextOf(dictionary["content"]);
    model.addtime = DVTextOf(dictionary["addtime"]);
    model.url = DVTextOf(dictionary["url"]);
    return model;
}

bool DVUserMsgModel::isRead() const {
    return oskit::Value(status).boolValue();
}
