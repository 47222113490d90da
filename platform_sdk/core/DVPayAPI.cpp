/*
 * Builds the pay requests from order fields and the session store, posts each one encoded, and
 * turns the reply into a single call of success or failed. Three builders lay out the key sets:
 * coin top-up, page or app order, and balance order. sendBalanceOrder shares the balance orders'
 * reply handling. notifyServer, payOnPage and payInApp turn a success reply into a model, or into
 * the server-error text when it cannot be read. Transport failures go through failWith with that
 * same text.
 */
#include "platform_sdk/core/DVPayAPI.h"

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVRequest.h"

using oskit::Value;

using namespace DVRequest;

namespace {

// The keys of a platform-coin top-up.
Value topUpRequest(const char* kind, const Value& money) {
    // The kind ("zfb" or "wx") selects the top-up road; "h" takes liveAdvertisingId(), not the
    // stored idfaStr.
    Value request = Value::dictionary({});
    request.set("z", Value(kind));
    request.set("b", money);
    request.set("c", store()->userName());
    request.set("os", Value("ios"));
    request.set("h", liveAdvertisingId());
    request.set("j", store()->gameID());
    request.set("k", store()->chanelid());
    return request;
}

// The keys of the H5, provider-app and web-page orders; `subsidy` says whether "sb" goes.
Value pageOrderRequest(const DVOrderFields& order, const Value& type, bool subsidy,
                       const Value& advertisingId) {
    // The store pointer is taken once and held, so every key below reads the same session object.
    std::shared_ptr<ShareVale> session = store();
    Value request = Value::dictionary({});
    request.set("z", type);
    // Only the provider-app and web-page orders pass true; the H5 order sends no "sb" at all.
    if (subsidy) {
        request.set("sb", order.sb);
    }
    request.set("p", order.money);
    request.set("xx", order.discount);
    request.set("b", order.realMoney);
    request.set("cid", order.cid);
    request.set("c", session->userName());
    request.set("d", order.roleId);
    request.set("e", order.serverId);
    request.set("f", session->gameID());
    request.set("x", order.orderNumber);
    request.set("y", order.productDesc);
    request.set("j", session->appID());
    request.set("k", session->chanelid());
    request.set("tr", session->subUserName());
    // The caller picks the id: the H5 and web-page orders pass liveAdvertisingId(), the
    // provider-app order the stored idfaStr.
    request.set("h", advertisingId);
    request.set("l", order.productName);
    request.set("n", order.cpExtend);
    request.set("os", Value("ios"));
    return request;
}

// The keys of the balance orders (each endpoint reads its own layout: here "c" is the advertising
// id and "f" the user name).
Value balanceOrderRequest(const DVOrderFields& order, const char* type) {
    std::shared_ptr<ShareVale> session = store();
    // These are the page order's values under other keys. The user name is "f" here but "c" there,
    // the game id is "j" here but "f" there, and the app id is "d" here but "j" there.
    Value request = Value::dictionary({});
    request.set("z", Value(type));
    request.set("p", order.money);
    request.set("xx", order.discount);
    request.set("b", order.realMoney);
    request.set("cid", order.cid);
    // Unlike the H5 order, every balance order sends the subsidy flag.
    request.set("sb", order.sb);
    request.set("c", session->idfaStr());
    request.set("d", session->appID());
    request.set("e", session->chanelid());
    request.set("f", session->userName());
    request.set("x", order.roleId);
    request.set("y", order.cpExtend);
    request.set("j", session->gameID());
    request.set("k", order.productName);
    request.set("tr", session->subUserName());
    request.set("h", order.serverId);
    request.set("l", order.productDesc);
    request.set("os", Value("ios"));
    return request;
}

template <typename Model>
void sendBalanceOrder(const DVOrderFields& order, const char* type, const char* path,
                      std::function<void(const Model&)> success, DVPayAPI::CodeFailure failed) {
    postEncoded(
        path, balanceOrderRequest(order, type),
        [success = std::move(success), failed](const Value& reply) {
            // A refusal passes the message under "c" and the raw "z" as the code. A success reply
            // that readModel cannot turn into Model is reported as the server error, with the
            // transport failure code.
            if (!DVReply::isSuccess(reply, "z")) {
                call(failed, DVReply::message(reply, "c"), reply["z"]);
            } else if (const auto model = DVReply::readModel<Model>(reply)) {
                call(success, *model);
            } else {
                call(failed, Value(DVReply::kServerErrorText), Value(DVReply::kTransportFailureCode));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

// A web page to pay on, from a success reply: its url and message under their keys (the web
// order's has no message); nothing when either is no text.
std::optional<NotifyServer> notifyServer(const Value& reply, const char* urlKey, const char* messageKey) {
    return DVReply::readSuccess(reply, [&](const oskit::ValueReader& members) {
        NotifyServer model;
        model.url = members.textValue(urlKey);
        // A null messageKey, as for the web-page order, leaves messge absent rather than reading a
        // key.
        model.messge = messageKey ? members.textValue(messageKey) : Value();
        return model;
    });
}

// Hands a success reply's web page to `success`, or the server error to `failed`.
void payOnPage(const std::optional<NotifyServer>& page,
               const std::function<void(const NotifyServer&)>& success,
               const DVPayAPI::MessageFailure& failed) {
    // An empty optional means notifyServer could not read a text url and message from a success
    // reply.
    if (page) {
        call(success, *page);
    } else {
        call(failed, Value(DVReply::kServerErrorText));
    }
}

// The same for the provider's app order.
void payInApp(const Value& reply, const std::function<void(const AlipayInfo&)>& success,
              const DVPayAPI::MessageFailure& failed) {
    if (const auto info = DVReply::readModel<AlipayInfo>(reply)) {
        call(success, *info);
    } else {
        call(failed, Value(DVReply::kServerErrorText));
    }
}

}  // namespace

// A refusal passes the message under "b"; a success still fails with the server-error text unless
// readModel yields an AlipayInfo.
void DVPayAPI::doBuyPtbByAlipayWithMoney(const Value& money, std::function<void(const AlipayInfo&)> success,
                                         MessageFailure failed) {
    postEncoded(
        DVPath::kCoinTopUpAppPay, topUpRequest("zfb", money),
        [success = std::move(success), failed](const Value& reply) {
            if (DVReply::isSuccess(reply, "z")) {
                payInApp(reply, success, failed);
            } else {
                call(failed, DVReply::message(reply, "b"));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVPayAPI::doBuyPtbByWxWithMoney(const Value& money, std::function<void(const NotifyServer&)> success,
                                     MessageFailure failed) {
    postEncoded(
        DVPath::kCoinTopUpWebPay, topUpRequest("wx", money),
        [success = std::move(success), failed](const Value& reply) {
            if (DVReply::isSuccess(reply, "z")) {
                payOnPage(notifyServer(reply, "c", "b"), success, failed);
            } else {
                call(failed, DVReply::message(reply, "b"));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVPayAPI::doH5PayWithMoney(const DVOrderFields& order, const Value& payType,
                                std::function<void(const NotifyServer&)> success, MessageFailure failed) {
    postEncoded(
        DVPath::kH5Order, pageOrderRequest(order, payType, false, liveAdvertisingId()),
        [success = std::move(success), failed](const Value& reply) {
            // Status 1 is success. Status 11 means discounts covered the whole order and is
            // reported as kPaidByDiscounts instead of the server's message; any other status
            // passes the "b" message. For example, "z" of 11 calls failed("11").
            const int status = DVReply::status(reply, "z");
            if (status == 1) {
                payOnPage(notifyServer(reply, "c", "b"), success, failed);
            } else {
                call(failed, status == 11 ? Value(kPaidByDiscounts) : DVReply::message(reply, "b"));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVPayAPI::doAlipayAppPayWithMoney(const DVOrderFields& order, const std::string& path,
                                       std::function<void(const AlipayInfo&)> success,
                                       MessageFailure failed) {
    postEncoded(
        path, pageOrderRequest(order, Value("zfb"), true, store()->idfaStr()),
        [success = std::move(success), failed](const Value& reply) {
            const int status = DVReply::status(reply, "z");
            if (status == 1) {
                payInApp(reply, success, failed);
            } else {
                call(failed, status == 11 ? Value(kPaidByDiscounts) : DVReply::message(reply, "b"));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVPayAPI::doWxPayWithMoney(const DVOrderFields& order, const std::string& path,
                                std::function<void(const NotifyServer&)> success, MessageFailure failed) {
    postEncoded(
        path, pageOrderRequest(order, Value("wx"), true, liveAdvertisingId()),
        [success = std::move(success), failed](const Value& reply) {
            // This road's reply uses "code", "msg" and "data", and an absent reply is turned into
            // the server-error text before any status is read.
            if (reply.isAbsent()) {
                call(failed, Value(DVReply::kServerErrorText));
                return;
            }
            const int status = DVReply::status(reply, "code");
            if (status == 1) {
                // The url to pay on comes from the reply's "data"; this reply has no message key.
                payOnPage(notifyServer(reply, "data", nullptr), success, failed);
            } else {
                call(failed, status == 11 ? Value(kPaidByDiscounts) : DVReply::message(reply, "msg"));
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVPayAPI::doPtbPayWithMoney(const DVOrderFields& order, std::function<void(const PtbPay&)> success,
                                 CodeFailure failed) {
    // The balance orders' layout has no order number: the one taken here is not sent.
    sendBalanceOrder(order, "ptb", DVPath::kCoinOrder, std::move(success), std::move(failed));
}

// "djq" marks the voucher order; its reply is read by the shared balance-order handling.
void DVPayAPI::doDjqPayWithMoney(const DVOrderFields& order,
                                 std::function<void(const DiscountPayWay&)> success, CodeFailure failed) {
    sendBalanceOrder(order, "djq", DVPath::kVoucherOrder, std::move(success), std::move(failed));
}

// "xb" marks the star-coin order, which reads its reply into the same DiscountPayWay model as
// vouchers.
void DVPayAPI::doStarsPayWithMoney(const DVOrderFields& order,
                                   std::function<void(const DiscountPayWay&)> success, CodeFailure failed) {
    sendBalanceOrder(order, "xb", DVPath::kStarCoinOrder, std::move(success), std::move(failed));
}
