#include "overlays/gift_pack/Biz.h"

#include <optional>
#include <utility>

#include "channel_sdk/Money.h"
#include "oskit/foundation/Log.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftReplies.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "platform_sdk/core/LogSummary.h"
#include "shell/qy_sdk/GameServiceChannel.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"

using oskit::Value;

namespace {

// Why a paid order the server created is not the one asked for ("" when it is): another goods, or
// another amount. A free pack is claimed, not paid, so its amount is not compared.
std::string disagreement(const Value& data, const Value& goodsId, const Value& amount) {
    if (data["is_free"].description() == "1") {
        return {};
    }
    if (data["goods_id"].description() != goodsId.description()) {
        return "goods " + data["goods_id"].description() + " for " + goodsId.description();
    }
    const std::optional<Money> asked = Money::fromValue(amount);
    const std::optional<Money> created = Money::fromValue(data["amount"]);
    if (!asked || !created || *asked != *created) {
        return "amount " + data["amount"].description() + " for " + amount.description();
    }
    return {};
}

}  // namespace

Biz& Biz::sharedInstance() {
    static Biz* instance = new Biz();
    return *instance;
}

GameServiceChannel& Biz::channel() {
    return m_channel ? *m_channel : GameServiceChannel::process();
}

Value Biz::orderBody(const Value& activityId, const Value& goodsId, const Value& amount,
                     const std::string& subids) {
    // A value that is nothing (a role field never stored, say) stays out of the body.
    Value body{oskit::ValueDictionary()};
    body.set("chl_uid", PreservationData::loadNSStringValueWithKey(PreservationData::kUid));
    body.set("activityid", activityId);
    body.set("paytype", 0);
    GiftRequests::addStored(body, {PreservationData::kServerId, PreservationData::kServerName,
                                   PreservationData::kRoleId, PreservationData::kRoleName,
                                   PreservationData::kRoleBalance, PreservationData::kRoleLevel,
                                   PreservationData::kVipLevel, PreservationData::kPartyName});
    body.set("cp_orderid", kFixedCpOrderId);
    body.set("goods_id", goodsId);
    body.set("subids", subids);
    body.set("amount", amount);
    return body;
}

void Biz::doGiftorider(const Value& activityId, const Value& goodsId, const Value& amount,
                       const std::string& subids, oskit::ui::View*, Success tsuccess, Failure failue) {
    // Whoever placed the order hears how it ended: a screen waiting on it must not wait forever.
    auto failed = [failue](const Value& reply) {
        if (failue) {
            failue(reply);
        }
    };
    QYNetWorkManager::shareManager().post(
        GiftPath::kOrderGift, orderBody(activityId, goodsId, amount, subids),
        [tsuccess = std::move(tsuccess), failed, goodsId, amount](const ServerReply& reply) {
            oskit::nsLogText("orderGift reply " + logSummary(reply.value()));
            if (!reply.isSuccess()) {
                failed(reply.value());
                return;
            }
            if (const std::string wrong = GiftReplies::refusal(GiftPath::kOrderGift, reply.data());
                !wrong.empty()) {
                oskit::nsLogText("orderGift: the reply is refused: " + wrong);
                failed(Value::null());
                return;
            }
            if (const std::string problem = disagreement(reply.data(), goodsId, amount); !problem.empty()) {
                oskit::nsLogText("orderGift: the created order is refused: " + problem);
                failed(Value::null());
                return;
            }
            if (tsuccess) {
                tsuccess(reply.value());
            }
        },
        [failed](const oskit::net::HttpError& error, const Value& reply) {
            oskit::nsLogText("orderGift failed: " + error.text() + ", reply " + logSummary(reply));
            failed(Value::null());
        });
}

int Biz::giftPay(const Value& reply) {
    const Value& data = reply["data"];
    // A free order is claimed, never paid: its goods and amount were not held against the order.
    if (data["is_free"].description() == "1") {
        oskit::nsLogText("giftPay: the order is free; nothing is paid: " + logSummary(data["orderid"]));
        return -1;
    }
    // The exact amount, fraction and all; an amount that is not money is never paid.
    const std::optional<Money> amount = Money::fromValue(data["amount"]);
    if (!amount) {
        oskit::nsLogText("giftPay: the order's amount is not money: " + logSummary(data["amount"]));
        return -1;
    }
    // The channel reports the payment by this id: without one its result could not be told from
    // another payment's.
    const Value& orderId = data["orderid"];
    if (!(orderId.isInteger() || (orderId.isString() && !orderId.string().empty()))) {
        oskit::nsLogText("giftPay: the order has no usable id: " + logSummary(orderId));
        return -1;
    }
    GameServicePayment payment;
    payment.goodsId = data["goods_id"];
    payment.productName = data["goods_name"];
    payment.gameOrderId = data["orderid"].description();
    payment.count = 1;
    payment.amount = *amount;
    payment.callbackUrl = "";
    payment.extra = data["extra"].description();
    oskit::nsLogDebug("zzzzzz----%s %s", payment.gameOrderId.c_str(), amount->text().c_str());
    const int result = channel().pay(payment, GameServiceRole::fromMembers(data));
    if (result != 0) {
        oskit::nsLog("giftPay: the channel did not start the payment of %s (%d)", payment.gameOrderId.c_str(),
                     result);
    }
    return result;
}
