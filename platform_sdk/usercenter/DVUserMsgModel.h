#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// A platform message to the account as the message list gives it ("id" becomes msgId).
struct DVUserMsgModel {
    oskit::Value msgId;
    std::string status;
    std::string title;
    std::string content;
    std::string addtime;
    std::string url;

    static DVUserMsgModel fromValue(const oskit::Value& dictionary);
    // "status" read as a boolean: the account has read it.
    bool isRead() const;
};
