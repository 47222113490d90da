/*
 * Builds a message model from one list row, with missing text fields becoming empty, and reads its
 * status as the read flag.
 */
#include "platform_sdk/usercenter/DVUserMsgModel.h"

#include "platform_sdk/views/DVToast.h"

DVUserMsgModel DVUserMsgModel::fromValue(const oskit::ValueReader& dictionary) {
    DVUserMsgModel model;
    // The id is kept as a Value and sent back unchanged in the read report.
    model.msgId = dictionary.textValue("id");
    model.status = dictionary.text("status").value_or("");
    model.title = dictionary.text("title").value_or("");
    model.content = dictionary.text("content").value_or("");
    model.addtime = dictionary.text("addtime").value_or("");
    model.url = dictionary.text("url").value_or("");
    return model;
}

bool DVUserMsgModel::isRead() const {
    return oskit::Value(status).boolValue();
}
