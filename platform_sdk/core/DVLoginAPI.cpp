/*
 * Sends the account requests of the login flow to the platform server and turns each reply into a
 * success or failure callback. Each method fills a dictionary of short keys and posts it encoded,
 * except the SMS code, which goes as a form post through QZNSdpNetTool. The reply goes to a
 * closure that checks a status key before reading a model. The three logins share loginReply,
 * which writes session values into the shared store before success runs. userLoginInfoWriteToLocal
 * keeps the stored account history with one entry per user name and the latest login last.
 */
#include "platform_sdk/core/DVLoginAPI.h"

#include "oskit/foundation/Log.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/QZNSdpNetTool.h"

using oskit::Value;

using namespace DVRequest;

namespace {

// The keys the three account logins share: device type, game id, advertising id, channel id, app id.
void setDeviceKeys(Value& request, const char* deviceKey, const char* gameKey, const char* advertisingKey,
                   const char* channelKey, const char* appKey) {
    // One store() handle serves all five keys, so they all come from the same session object.
    std::shared_ptr<ShareVale> session = store();
    request.set(deviceKey, session->phoneType());
    request.set(gameKey, session->gameID());
    request.set(advertisingKey, liveAdvertisingId());
    request.set(channelKey, session->chanelid());
    request.set(appKey, session->appID());
}

// The session values a login reply brings besides its LoginResult: the login token and the box URL.
struct LoginExtras {
    // Filled with textValue from the reply's "tk" and "url". Which of the two is kept depends on
    // each login's keep closure.
    Value token;
    Value url;
};

// A login reply: "z" 1 is success with its LoginResult (after `store` ran), anything else is a
// refusal with ("x", "z"); a success whose members are of other types fails as a server error.
NetWorkManager::Success loginReply(DVLoginAPI::LoginSuccess success, DVLoginAPI::Failure failed,
                                   std::function<void(const LoginExtras& extras)> keep) {
    // The callbacks are moved into the closure, so the returned Success owns them. Callers pass
    // failed by copy because they also hand it to failWith.
    return [success = std::move(success), failed = std::move(failed),
            keep = std::move(keep)](const Value& reply) {
        if (!DVReply::isSuccess(reply, "z")) {
            call(failed, DVReply::message(reply, "x"), reply["z"]);
            return;
        }
        // The LoginResult and the extras are read in one pass. If the members cannot be read, read
        // is empty and nothing is written to the store.
        const auto read = DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
            return std::pair(LoginResult::responseWithDic(members),
                             LoginExtras{members.textValue("tk"), members.textValue("url")});
        });
        if (!read) {
            call(failed, Value(DVReply::kServerErrorText), Value(DVReply::kTransportFailureCode));
            return;
        }
        // keep runs before success, so the token or URL is already in the store when the caller's
        // success code reads it.
        keep(read->second);
        call(success, read->first);
    };
}

}  // namespace

// Phone-code login sends "z" as the number, "h" as the stored version and "i" as the code. The
// endpoint table lists "i" as this path's secret request key.
void DVLoginAPI::doPhoneYzmLoginWithNumber(const Value& number, const Value& code, LoginSuccess success,
                                           Failure failed) {
    Value request = Value::dictionary({});
    request.set("z", number);
    setDeviceKeys(request, "c", "d", "e", "f", "x");
    request.set("h", store()->version());
    request.set("i", code);
    postEncoded(DVPath::kPhoneCodeLogin, request,
                loginReply(std::move(success), failed,
                           [](const LoginExtras& extras) {
                               // This login keeps both the token and the box URL. The token login
                               // keeps only the token, and the password login keeps only the URL.
                               store()->setLoginToken(extras.token);
                               store()->iosWapBoxUrl = extras.url;
                           }),
                failWith(failed, DVReply::kServerErrorText));
}

void DVLoginAPI::doNoPwdLoginWithSuccess(LoginSuccess success, Failure failed) {
    Value request = Value::dictionary({});
    // The token login sends the stored name, an empty password in "b" and the stored token in
    // "tk". A failed request reports kCannotConnectText instead of the server-error text.
    request.set("z", store()->userName());
    request.set("b", Value(""));
    setDeviceKeys(request, "c", "d", "e", "f", "x");
    request.set("tk", store()->loginToken());
    postEncoded(DVPath::kTokenLogin, request,
                loginReply(std::move(success), failed,
                           [](const LoginExtras& extras) { store()->setLoginToken(extras.token); }),
                failWith(failed, DVReply::kCannotConnectText));
}

void DVLoginAPI::getSdkCodeWithNumber(const Value& number, const Value& name, const Value& type,
                                      std::function<void(const DVBaseResponse&)> success,
                                      MessageFailure failed) {
    Value request = Value::dictionary({});
    request.set("sj", number);
    request.set("username", name);
    request.set("type", type);
    // The only request in this file sent as a form post. Its status is read from "a" and its
    // refusal message from "b", not from "z" and "x".
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kSmsCode, request,
        [success = std::move(success), failed](const Value& reply) {
            if (DVReply::isSuccess(reply, "a")) {
                DVBaseResponse response;
                // The success message is a fixed text built here. Nothing from the reply's own
                // message is passed on.
                response.mesage = Value("验证码已发送");
                call(success, response);
            } else {
                call(failed, DVReply::message(reply, "b"));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVLoginAPI::LonginWithUsername(const Value& userName, const Value& passWorld, LoginSuccess success,
                                    Failure failed) {
    Value request = Value::dictionary({});
    request.set("z", userName);
    request.set("b", passWorld);
    setDeviceKeys(request, "c", "d", "e", "f", "x");
    // Password login keeps only the box URL from the reply. Its "tk" value is read but never
    // stored.
    postEncoded(DVPath::kPasswordLogin, request,
                loginReply(std::move(success), failed,
                           [](const LoginExtras& extras) { store()->iosWapBoxUrl = extras.url; }),
                failWith(failed, DVReply::kServerErrorText));
}

void DVLoginAPI::registerNewWithUsername(const Value& userName, const Value& passWorld,
                                         std::function<void(const RegisterResult&)> success,
                                         MessageFailure failed) {
    Value request = Value::dictionary({});
    request.set("z", userName);
    request.set("b", passWorld);
    setDeviceKeys(request, "c", "d", "e", "f", "x");
    request.set("h", store()->version());
    postEncoded(
        DVPath::kRegister, request,
        [success = std::move(success), failed](const Value& reply) {
            // Register reads its refusal message from "d" rather than "x", and its failure
            // callback gets no code.
            if (!DVReply::isSuccess(reply, "z")) {
                call(failed, DVReply::message(reply, "d"));
            } else if (const auto result = DVReply::readModel<RegisterResult>(reply)) {
                call(success, *result);
            } else {
                call(failed, Value(DVReply::kServerErrorText));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVLoginAPI::postRealNameToServerWithRealName(const Value& realName, const Value& userNumber,
                                                  std::function<void(const rzResult&)> success,
                                                  MessageFailure failed) {
    Value request = Value::dictionary({});
    // The identity number goes in "id" and the real name in "r", the two keys the endpoint table
    // marks secret for this path.
    request.set("id", userNumber);
    request.set("r", realName);
    request.set("i", store()->userName());
    request.set("g", store()->gameID());
    postEncoded(
        DVPath::kRealNameCheck, request,
        [success = std::move(success), failed](const Value& reply) {
            if (!DVReply::isSuccess(reply, "z")) {
                call(failed, DVReply::message(reply, "b"));
            } else if (const auto result = DVReply::readModel<rzResult>(reply)) {
                call(success, *result);
            } else {
                call(failed, Value(DVReply::kServerErrorText));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVLoginAPI::GetNoticeWithSuccess(std::function<void(const GetNotice&)> success, Failure failed) {
    Value request = Value::dictionary({});
    request.set("z", store()->userName());
    request.set("b", store()->chanelid());
    request.set("c", store()->gameID());
    postEncoded(
        DVPath::kLoginNotice, request,
        [success = std::move(success), failed](const Value& reply) {
            // The notice reply uses "code" as its status key. A refusal gives a fixed failure text
            // together with the reply's own code value.
            if (!DVReply::isSuccess(reply, "code")) {
                call(failed, Value("获取失败"), reply["code"]);
            } else if (const auto notice = DVReply::readModel<GetNotice>(reply)) {
                call(success, *notice);
            } else {
                call(failed, Value(DVReply::kServerErrorText), Value(DVReply::kTransportFailureCode));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVLoginAPI::LonginOutSendToService() {
    std::shared_ptr<ShareVale> session = store();
    Value request = Value::dictionary({});
    request.set("z", session->userName());
    request.set("b", session->phoneType());
    request.set("c", session->gameID());
    request.set("e", session->chanelid());
    request.set("f", session->appID());
    request.set("h", session->version());
    request.set("d", liveAdvertisingId());
    // A login made before the answer came (another account, say) keeps its name: the requests of
    // that session go with it.
    postEncoded(
        DVPath::kLogout, request,
        [loggedOut = session->userName()](const Value&) {
            if (store()->userName() != loggedOut) {
                oskit::nsLogDebug("A logout answered after another login leaves that login's name");
                return;
            }
            // The name is set to an empty text, not to an absent value.
            store()->setUserName(Value(""));
        },
        nullptr);
}

void DVLoginAPI::SetRoleInfoWithInfoDic(const Value& role, std::function<void()> success,
                                        MessageFailure failed) {
    std::shared_ptr<ShareVale> session = store();
    Value request = Value::dictionary({});
    request.set("z", session->userName());
    request.set("b", session->gameID());
    // Role fields are copied by key from the caller's dictionary, and "xh" carries the session's
    // sub-account name.
    request.set("c", role["roleId"]);
    request.set("d", role["roleName"]);
    request.set("e", role["roleLevel"]);
    request.set("f", role["zoneId"]);
    request.set("x", role["zoneName"]);
    request.set("h", role["ext"]);
    request.set("i", session->appID());
    request.set("xh", session->subUserName());
    postEncoded(
        DVPath::kSetRole, request,
        [success = std::move(success), failed](const Value& reply) {
            // Any status other than success in "code" gives the fixed message. The server's own
            // text is not used.
            if (DVReply::isSuccess(reply, "code")) {
                call(success);
            } else {
                call(failed, Value("信息错误"));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVLoginAPI::doUploadUserOlineTimeBlock(std::function<void(const Value& message)> limit) {
    Value request = Value::dictionary({});
    request.set("n", store()->userName());
    request.set("g", store()->gameID());
    postEncoded(
        DVPath::kOnlineTime, request,
        [limit = std::move(limit)](const Value& reply) {
            // Only status -2 calls limit, with the "b" message. Any other reply, a failed request
            // and a null limit all do nothing.
            if (DVReply::status(reply, "z") == -2 && limit) {
                limit(DVReply::message(reply, "b"));
            }
        },
        nullptr);
}

void DVLoginAPI::userLoginInfoWriteToLocal(const LoginResult& result) {
    // A result with no user name leaves the stored history untouched.
    if (result.userName.isAbsent()) {
        return;
    }
    std::shared_ptr<ShareVale> session = store();
    const Value stored = session->accounts();
    // Anything but a list (a damaged item) counts as an empty history.
    oskit::ValueArray accounts = stored.isArray() ? stored.array() : oskit::ValueArray();
    // Drops the first entry with the same name so the account moves to the end instead of
    // appearing twice. For example, history [A, B] and a login of A gives [B, A].
    for (auto entry = accounts.begin(); entry != accounts.end(); ++entry) {
        if (entry->at(0) == result.userName) {
            accounts.erase(entry);
            break;
        }
    }
    // Each entry is a two-element list [name, password], which is why the scan above compares
    // element 0. The password is empty when the result has none.
    accounts.push_back(Value::array({result.userName, result.urserPwd ? result.urserPwd : Value("")}));
    // The whole list is written back in one call, replacing any damaged item that was counted as
    // empty.
    session->setAccounts(Value(std::move(accounts)));
}
