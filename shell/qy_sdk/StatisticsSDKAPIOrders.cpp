// Orders and payment results of the game-service client.

#include <cmath>

#include "platform_sdk/core/LogDescription.h"
#include "shell/qy_sdk/GameServiceLog.h"
#include "shell/qy_sdk/QYPaths.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"

using oskit::Notification;
using oskit::Value;

namespace {

// The channel whose payment takes a fixed goods id.
constexpr int kFixedGoodsChannel = 9999;
constexpr const char* kFixedGoodsId = "productlist.name";
// Orders remembered for their payment results: more than a player has open at once.
constexpr std::size_t kRememberedOrders = 16;

// The value's "%@" text; the empty text when it is absent.
std::string textOf(const Value& value) {
    return value.isAbsent() ? std::string() : value.description();
}

}  // namespace

void StatisticsSDKAPI::doCreateOrderNo(Value orderRequest) {
    if (!orderRequest.isDictionary()) {
        gameServiceLog(this, "doCreateOrderNo: the order is not a dictionary; nothing is sent");
        return;
    }
    m_cpOrderid = orderRequest["cp_orderid"];
    orderRequest.set("chl_uid", channel().currentUserId());
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    operatorServer().post(QYPath::kCreateOrder, orderRequest, [self](const Value& reply) {
        if (auto client = self.lock(); client && *client) {
            (*client)->onOrderReply(reply);
        }
    }, nullptr);
}

void StatisticsSDKAPI::onOrderReply(const Value& reply) {
    gameServiceLog(this, LogDescription::descriptionWithLocale(reply));
    gameServiceLog(this, "msg==" + reply["msg"].description());
    if (!isOperatorSuccess(reply)) {
        // Listeners read "code" as an integer; the server's own code (say "0") would read as paid.
        post(ShellNotification::kCreatOrderCallBack, OrderCallBackInfo::refused(reply));
        gameServiceLog(this, "doCreateOrderNo fail-----" + reply["msg"].description());
        return;
    }
    const Value& data = reply["data"];
    const double amount = data["amount"].doubleValue();
    if (data["orderid"].isAbsent() || data["amount"].isAbsent() || !std::isfinite(amount) || amount < 0) {
        // A created order the channel could not charge: fail it rather than pay nothing.
        post(ShellNotification::kCreatOrderCallBack,
             Value::dictionary({{"code", 1}, {"msg", "invalid order"}, {"server_code", reply["code"]}}));
        gameServiceLog(this, "doCreateOrderNo: the created order has no order id or amount");
        return;
    }
    m_amount = Value(data["amount"].description());

    GameServicePayment payment;
    payment.productName = data["goods_name"];
    payment.gameOrderId = data["orderid"].description();
    payment.count = 1;
    payment.amount = amount;
    payment.extra = textOf(data["extra"]);
    payment.goodsId = channel().channelType() == kFixedGoodsChannel ? Value(kFixedGoodsId) : data["goods_id"];

    m_createdOrders.push_back({payment.gameOrderId, m_amount, m_cpOrderid});
    if (m_createdOrders.size() > kRememberedOrders) {
        m_createdOrders.pop_front();
    }
    if (channel().pay(payment, GameServiceRole::fromMembers(data)) != 0) {
        // No result will come for a payment that did not start: report it as not paid.
        post(ShellNotification::kCreatOrderCallBack,
             OrderCallBackInfo::notPaid(Value(), Value(payment.gameOrderId), m_amount));
        gameServiceLog(this,
                       "doCreateOrderNo: the channel did not start the payment of " + payment.gameOrderId);
    }
}

const StatisticsSDKAPI::CreatedOrder* StatisticsSDKAPI::createdOrder(const Value& cpOrderId) const {
    if (cpOrderId.isAbsent()) {
        return nullptr;
    }
    const std::string id = cpOrderId.description();
    for (auto order = m_createdOrders.rbegin(); order != m_createdOrders.rend(); ++order) {
        if (order->orderId == id) {
            return &*order;
        }
    }
    return nullptr;
}

void StatisticsSDKAPI::channelRechargeResult(const Notification& notification) {
    const Value& userInfo = notification.userInfo;
    gameServiceLog(this, "充值结果" + m_amount.description());
    const int error = userInfo["error"].intValue();
    if (error != 0 && error != -400 && error != -401) {
        return;
    }
    // A result for an order this client created reports that order's amount and game order id;
    // any other (an overlay's own payment) reports those of the last order, as before.
    const CreatedOrder* order = createdOrder(userInfo["cpOrderId"]);
    const Value amount = order ? order->amount : m_amount;
    const Value cpOrderid = order ? order->cpOrderid : m_cpOrderid;
    if (error == 0) {
        post(ShellNotification::kCreatOrderCallBack,
             OrderCallBackInfo::paid(userInfo["orderId"], userInfo["cpOrderId"], amount, cpOrderid));
        return;
    }
    post(ShellNotification::kCreatOrderCallBack,
         OrderCallBackInfo::notPaid(userInfo["orderId"], userInfo["cpOrderId"], amount));
    gameServiceLog(
        this, "充值失败数据" + userInfo["orderId"].description() + "," + userInfo["cpOrderId"].description());
}
