/*
 * Builds the userInfo dictionaries posted with the shell notifications, mostly by copying chosen
 * members from an operator reply or from its "data" member. isOperatorSuccess is the shared test
 * used by the init, login and role builders; the order builders set "code" themselves as the
 * number 0 or 1.
 */
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;

namespace {

// Copies `from[key]` into `to` under `as`; an absent value leaves the key out.
void copyMember(Value& to, const char* as, const Value& from, const char* key) {
    to.set(as, from[key]);
}

}  // namespace

bool isOperatorSuccess(const Value& reply) {
    // The absent check comes first, so a missing code never counts as success whatever its printed
    // text would be.
    const Value& code = reply["code"];
    return !code.isAbsent() && code.description() == "1";
}

Value InitCallBackInfo::fromReply(const Value& reply) {
    Value info = Value(oskit::ValueDictionary{});
    const Value& data = reply["data"];
    // A refusal usually has no such data, so time and gameid are copied only on success; code, msg
    // and data are copied in every case.
    if (isOperatorSuccess(reply)) {
        copyMember(info, "time", data, "time");
        copyMember(info, "gameid", data, "gameid");
    }
    copyMember(info, "code", reply, "code");
    copyMember(info, "msg", reply, "msg");
    copyMember(info, "data", reply, "data");
    return info;
}

Value LoginCallBackInfo::fromReply(const Value& reply) {
    Value info = Value(oskit::ValueDictionary{});
    const Value& data = reply["data"];
    copyMember(info, "code", reply, "code");
    copyMember(info, "msg", reply, "msg");
    for (const char* key : {"uid", "token", "username", "time", "nickname"}) {
        copyMember(info, key, data, key);
    }
    return info;
}

bool LoginCallBackInfo::succeeded(const Value& userInfo) {
    // A uid or token is a text or a whole number; a boolean, a fraction or a container is none
    // (its "%@" text would reach the game as an account).
    auto present = [](const Value& value) {
        // Example: the text "42" and the integer 42 count; the empty text and 42.0 do not.
        return (value.isString() && !value.string().empty()) || value.isInteger();
    };
    return isOperatorSuccess(userInfo) && present(userInfo["uid"]) && present(userInfo["token"]);
}

Value LogoutCallBackInfo::make() {
    // The code here is the text "1", so isOperatorSuccess holds for it.
    return Value::dictionary({{"code", "1"}, {"msg", "Success"}});
}

Value OrderCallBackInfo::failed(const Value& cpOrderid, const char* msg) {
    Value info = Value::dictionary({{"code", 1}, {"msg", msg}});
    info.set("cp_orderid", cpOrderid);
    return info;
}

Value OrderCallBackInfo::refused(const Value& reply) {
    Value info = Value::dictionary({{"code", 1}});
    copyMember(info, "msg", reply, "msg");
    copyMember(info, "server_code", reply, "code");
    return info;
}

Value OrderCallBackInfo::paid(const Value& orderId, const Value& cpOrderId, const Value& amount,
                              const Value& cpOrderid) {
    // Built from notPaid with msg left at its absent default; "code" is then overwritten from 1 to
    // 0 and the game's cp_orderid is added. cpOrderId is the channel's value and cpOrderid is the
    // game's.
    Value info = notPaid(orderId, cpOrderId, amount);
    info.set("cp_orderid", cpOrderid);
    info.set("code", 0);
    return info;
}

Value OrderCallBackInfo::notPaid(const Value& orderId, const Value& cpOrderId, const Value& amount,
                                 const Value& msg) {
    Value info = Value(oskit::ValueDictionary{});
    info.set("orderID", orderId);
    info.set("cpOrderID", cpOrderId);
    info.set("amount", amount);
    info.set("msg", msg);
    info.set("code", 1);
    return info;
}

bool OrderCallBackInfo::isFailure(const Value& userInfo) {
    // Compares the integer reading, so the code 0 set by paid is not a failure, while failed,
    // refused and notPaid all set 1.
    return userInfo["code"].intValue() == 1;
}

Value RoleReportCallBackInfo::fromReply(const Value& reply, const Value& userinfo) {
    Value info = Value(oskit::ValueDictionary{});
    copyMember(info, "code", reply, "code");
    copyMember(info, "msg", reply, "msg");
    // The role record is attached only on success; a refusal carries code and msg alone.
    if (isOperatorSuccess(reply)) {
        info.set("Userinfo", userinfo);
    }
    return info;
}
