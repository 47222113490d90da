/*
 * Declares the reply models. Each one adds its request's own fields to DVBaseResponse and is
 * filled by its static responseWithDic, whose key table shows which reply key feeds each member.
 */
#pragma once

#include "platform_sdk/core/DVBaseResponse.h"

// Replies of the login, registration, real-name, notice and logout requests.

struct LoginResult : DVBaseResponse {
    oskit::Value userName;
    oskit::Value urserPwd;
    oskit::Value sign;
    oskit::Value sinceTime;
    oskit::Value sid;
    oskit::Value rz;
    oskit::Value isCancel;
    oskit::Value isck;
    // Starts false and is set only from the reply's "frz" boolean.
    bool isMustRZ = false;
    oskit::Value rzStatus;
    oskit::Value lmitTime;

    static LoginResult responseWithDic(const oskit::ValueReader& dic);
};

struct RegisterResult : DVBaseResponse {
    oskit::Value userName;
    oskit::Value userPwd;
    // No reply key is mapped to this or to sinceTime, so both stay default after responseWithDic.
    oskit::Value sign;
    oskit::Value sinceTime;

    static RegisterResult responseWithDic(const oskit::ValueReader& dic);
};

struct rzResult : DVBaseResponse {
    bool isMustRZ = false;
    oskit::Value rzStatus;
    oskit::Value lmitTime;

    static rzResult responseWithDic(const oskit::ValueReader& dic);
};

struct GetNotice : DVBaseResponse {
    oskit::Value content;
    // Always text: the "%@" form of the reply's status ("(null)" when it has none).
    oskit::Value status;
    oskit::Value noticeId;

    static GetNotice responseWithDic(const oskit::ValueReader& dic);
};

struct LoginOut : DVBaseResponse {
    static LoginOut responseWithDic(const oskit::ValueReader& dic);
};
