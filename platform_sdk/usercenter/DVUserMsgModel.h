#pragma once

#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// A platform message to the account as the message list gives it ("id" becomes msgId).
struct DVUserMsgModel {
    oskit::Value msgId;
    std::string status;
    std::string title;
    std::string content;
    std::string addtime;
    std::string url;

    static DVUserMsgModel fromValue(const oskit::ValueReader& dictionary);
    // "status" read as a boolean: the account has read it.
    bool isRead() const;
};
