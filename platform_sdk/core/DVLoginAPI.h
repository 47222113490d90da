#pragma once

#include <functional>

#include "oskit/foundation/Value.h"
#include "platform_sdk/core/DVLoginResponses.h"

// The login requests of the platform server: each builder fills one request from its arguments
// and the session store, sends it (encoded, or as a form for the SMS code), and hands the reply's
// model or message to its blocks on the main loop; a few also write into the session store. The
// local history of logged-in accounts lives here too (in the keychain, through ShareVale).
// Messages and codes are the reply's values as sent (text or number), or the client's texts for
// transport failures. Arguments that are absent leave their keys out of the request.
class DVLoginAPI {
public:
    using Value = oskit::Value;
    using LoginSuccess = std::function<void(const LoginResult&)>;
    // (message, code)
    using Failure = std::function<void(const Value& message, const Value& code)>;
    using MessageFailure = std::function<void(const Value& message)>;

    // "Login/telregister": phone number and SMS code. Success stores the reply's "tk" as the login
    // token and its "url" as the box address.
    static void doPhoneYzmLoginWithNumber(const Value& number, const Value& code, LoginSuccess success,
                                          Failure failed);
    // "Login/auto_login" with the stored login token; success stores the new "tk".
    static void doNoPwdLoginWithSuccess(LoginSuccess success, Failure failed);
    // "Sdkhome/yzm" (form): asks for an SMS code of `type` ("8" login, "4" binding, "7" unbinding,
    // "5" forgotten password).
    static void getSdkCodeWithNumber(const Value& number, const Value& name, const Value& type,
                                     std::function<void(const DVBaseResponse&)> success, MessageFailure failed);
    // "login/dologin"; success stores the reply's "url" as the box address.
    static void LonginWithUsername(const Value& userName, const Value& passWorld, LoginSuccess success,
                                   Failure failed);
    // "login/register".
    static void registerNewWithUsername(const Value& userName, const Value& passWorld,
                                        std::function<void(const RegisterResult&)> success, MessageFailure failed);
    // "login/idcheck".
    static void postRealNameToServerWithRealName(const Value& realName, const Value& userNumber,
                                                 std::function<void(const rzResult&)> success,
                                                 MessageFailure failed);
    // "Sdkmsg/getmsg".
    static void GetNoticeWithSuccess(std::function<void(const GetNotice&)> success, Failure failed);
    // "login/logout": whatever reply comes, the stored user name is emptied; failures are swallowed.
    static void LonginOutSendToService();
    // "User/setRole" with the game's role dictionary ("roleId", "roleName", "roleLevel", "zoneId",
    // "zoneName", "ext").
    static void SetRoleInfoWithInfoDic(const Value& role, std::function<void()> success, MessageFailure failed);
    // "login/setTime": the online-time report. A reply with "z" -2 calls `limit` with its "b"
    // (the day's time is used up); anything else calls nothing.
    static void doUploadUserOlineTimeBlock(std::function<void(const Value& message)> limit);

    // Moves the account of `result` to the end of the local history with its latest password.
    static void userLoginInfoWriteToLocal(const LoginResult& result);
};
