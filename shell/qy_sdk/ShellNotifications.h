#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// The notifications through which the game-service client announces every result, posted on
// the default notification centre with no sender, and the userInfo records they carry. Values
// copied from an operator reply keep the type the server sent; an absent value leaves its key out.
namespace ShellNotification {
inline constexpr const char* kInitCallBack = "initCallBack";
inline constexpr const char* kLoginCallBack = "loginCallBack";
inline constexpr const char* kLogoutCallBack = "logoutCallBack";
inline constexpr const char* kCreatOrderCallBack = "creatOrderCallBack";
inline constexpr const char* kSubmitUserInfoSuccess = "sdksubmitUserInfoSuccess";
// The init request brought no reply: "msg" why, "retryIn" the seconds before the next try,
// "failures" how many in a row. Posted each time until a reply comes ("initCallBack").
inline constexpr const char* kInitFailCallBack = "initFailCallBack";
}  // namespace ShellNotification

// A reply of the game operator's server succeeded when the printed form of its "code" is "1": the
// number 1 and the text "1" alike, not "01" or "1.0".
bool isOperatorSuccess(const oskit::Value& reply);

// "initCallBack": "code", "msg", "data" of the reply always; "time" and "gameid" of its data on
// success only.
struct InitCallBackInfo {
    static oskit::Value fromReply(const oskit::Value& reply);
};

// "loginCallBack": "code" and "msg" of the reply, "uid", "token", "username", "time", "nickname"
// of its data; the same keys on success and failure (a refused login usually lacks the data ones).
struct LoginCallBackInfo {
    static oskit::Value fromReply(const oskit::Value& reply);
    // Whether the login it reports succeeded: an operator success code and a uid and token.
    static bool succeeded(const oskit::Value& userInfo);
};

// "logoutCallBack": always {"code": "1", "msg": "Success"}.
struct LogoutCallBackInfo {
    static oskit::Value make();
};

// "creatOrderCallBack" in four shapes. Listeners read "code" as an integer, 1 meaning failed. A
// result of a game order also names it with the game's "cp_orderid" (its payment results carry it
// whether paid or not); one of anything else (an overlay's own payment) has no "cp_orderid".
struct OrderCallBackInfo {
    // Player-facing texts of the orders the client ends itself.
    static constexpr const char* kBadOrder = "订单信息不全";
    static constexpr const char* kBadAmount = "订单金额无效";
    static constexpr const char* kBusy = "上一笔订单尚未完成，请稍候";
    static constexpr const char* kRequestFailed = "下单失败，请检查网络后重试";
    static constexpr const char* kBadReply = "订单信息有误，未扣款";
    static constexpr const char* kNotStarted = "无法发起支付";
    // What the app tells the player of an overlay's payment that went through once the overlay closed.
    static constexpr const char* kOverlayPaid = "支付成功";

    // An order that ended before any payment: "code" 1, "msg" and "cp_orderid" (left out when
    // absent).
    static oskit::Value failed(const oskit::Value& cpOrderid, const char* msg);
    // Order creation refused by the server: "code" the number 1, so that no listener takes it for
    // a payment; "msg" the reply's msg; "server_code" the reply's own code, as sent.
    static oskit::Value refused(const oskit::Value& reply);
    // A paid order: "code" 0, "orderID" and "cpOrderID" as the channel SDK reports them, "amount"
    // the order's amount text and "cp_orderid" the game's order id (each left out when absent).
    static oskit::Value paid(const oskit::Value& orderId, const oskit::Value& cpOrderId,
                             const oskit::Value& amount, const oskit::Value& cpOrderid);
    // A payment that did not happen: "code" 1, "orderID", "cpOrderID", "amount" and "msg" (each left
    // out when absent).
    static oskit::Value notPaid(const oskit::Value& orderId, const oskit::Value& cpOrderId,
                                const oskit::Value& amount, const oskit::Value& msg = {});
    // How the gift-pack shop reads a post: "code" as an integer, 1 failed.
    static bool isFailure(const oskit::Value& userInfo);
};

// "sdksubmitUserInfoSuccess": "code" and "msg" of the reply, and on success "Userinfo", the role
// record (ZSUserData) of the most recent report as a dictionary of its fields ("roleId", "roleLv",
// "zoneId", "money", "fightVal", "VipLevel", "gold", and the texts "roleName", "zoneName",
// "gangName", "accountId", "accountName", "profession" when present).
struct RoleReportCallBackInfo {
    static oskit::Value fromReply(const oskit::Value& reply, const oskit::Value& userinfo);
};
