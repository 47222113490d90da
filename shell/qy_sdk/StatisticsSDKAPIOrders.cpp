// Orders and payment results of the game-service client: one game order at a time, from the
// game's hand-over to its one result.

#include "oskit/foundation/ValueReader.h"
#include "platform_sdk/core/LogSummary.h"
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
// Ended game orders remembered for a payment that still comes in after their result.
constexpr std::size_t kRememberedOrders = 16;

// Members of the created order's data that are copied as texts: a dictionary or a list there is
// no order this client asked for.
constexpr const char* kTextMembers[] = {"goods_id",   "goods_name", "server_name",  "role_name",
                                        "server_id",  "role_id",    "role_balance", "vip_level",
                                        "role_level", "party_name", "extra"};

// The value's "%@" text; the empty text when it is absent.
std::string textOf(const Value& value) {
    return value.isAbsent() ? std::string() : value.description();
}

// Why the created order's data cannot be paid for `amount`, or "" when it can.
std::string orderDataProblem(const Value& reply, const Money& amount) {
    const oskit::ValueReader reader(reply);
    const oskit::ValueReader data = reader.object("data");
    const std::optional<std::string> orderId = data.text("orderid");
    const Value amountValue = data.textValue("amount");
    for (const char* member : kTextMembers) {
        data.text(member);
    }
    if (reader.refused()) {
        return reader.refusal();
    }
    if (data.value().isAbsent()) {
        return "the reply has no order data";
    }
    if (!orderId || orderId->empty()) {
        return "the order id is missing";
    }
    const std::optional<Money> created = Money::fromValue(amountValue);
    if (!created) {
        return "the amount " + textOf(data.value()["amount"]) + " is not money";
    }
    if (*created != amount) {
        return "the amount " + created->text() + " differs from the order's " + amount.text();
    }
    return {};
}

}  // namespace

void StatisticsSDKAPI::doCreateOrderNo(Value orderRequest) {
    const Value cpOrderid = orderRequest.isDictionary() ? orderRequest["cp_orderid"] : Value();
    const std::optional<Money> amount =
        orderRequest.isDictionary() ? Money::fromValue(orderRequest["amount"]) : std::nullopt;
    if (!amount) {
        gameServiceLog(this, "doCreateOrderNo: the amount is not money; no order is made");
        post(ShellNotification::kCreatOrderCallBack,
             OrderCallBackInfo::failed(cpOrderid, OrderCallBackInfo::kBadAmount));
        return;
    }
    if (m_gameOrder && !cpOrderid.isAbsent() &&
        cpOrderid.description() == m_gameOrder->cpOrderid.description()) {
        // The open order asked for again (a second tap): its one result answers this too; a
        // refusal here would give the game a failure and then the payment for the same order.
        gameServiceLog(this, "doCreateOrderNo: " + cpOrderid.description() + " is the open order already");
        return;
    }
    if (m_gameOrder) {
        // One intent, one order: a second "pay" while one is open would charge twice.
        gameServiceLog(this, "doCreateOrderNo: an order is still open; this one is refused");
        post(ShellNotification::kCreatOrderCallBack,
             OrderCallBackInfo::failed(cpOrderid, OrderCallBackInfo::kBusy));
        return;
    }
    m_cpOrderid = cpOrderid;
    const std::uint64_t serial = ++m_orderSerial;
    m_gameOrder = GameOrder{serial, cpOrderid, *amount, {}, {}};
    orderRequest.set("chl_uid", channel().currentUserId());
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    operatorServer().post(
        QYPath::kCreateOrder, orderRequest,
        [self, serial](const Value& reply) {
            if (auto client = self.lock(); client && *client) {
                (*client)->onOrderReply(serial, reply);
            }
        },
        [self, serial](const std::string& reason) {
            if (auto client = self.lock(); client && *client) {
                (*client)->onOrderRequestFailed(serial, reason);
            }
        });
}

StatisticsSDKAPI::GameOrder* StatisticsSDKAPI::openOrder(std::uint64_t serial) {
    return m_gameOrder && m_gameOrder->serial == serial ? &*m_gameOrder : nullptr;
}

void StatisticsSDKAPI::endGameOrder(Value result) {
    if (!m_gameOrder) {
        return;
    }
    result.set("cp_orderid", m_gameOrder->cpOrderid);
    m_gameOrder->reportedPaid = result["code"].isInteger() && result["code"].integerValue() == 0;
    if (!m_gameOrder->operatorOrderId.empty()) {
        m_endedOrders.push_back(*m_gameOrder);
        if (m_endedOrders.size() > kRememberedOrders) {
            m_endedOrders.pop_front();
        }
    }
    m_gameOrder.reset();
    post(ShellNotification::kCreatOrderCallBack, std::move(result));
}

void StatisticsSDKAPI::onOrderRequestFailed(std::uint64_t serial, const std::string& reason) {
    if (!openOrder(serial)) {
        return;
    }
    gameServiceLog(this, "doCreateOrderNo: the order request failed: " + reason);
    endGameOrder(OrderCallBackInfo::failed(Value(), OrderCallBackInfo::kRequestFailed));
}

void StatisticsSDKAPI::onOrderReply(std::uint64_t serial, const Value& reply) {
    GameOrder* order = openOrder(serial);
    if (!order) {
        return;
    }
    gameServiceLog(this, "doCreateOrderNo reply " + logSummary(reply));
    if (!isOperatorSuccess(reply)) {
        gameServiceLog(this, "doCreateOrderNo fail-----" + logSummary(reply["msg"]));
        endGameOrder(OrderCallBackInfo::refused(reply));
        return;
    }
    const Value& data = reply["data"];
    if (const std::string problem = orderDataProblem(reply, order->amount); !problem.empty()) {
        // Nothing is charged on an order that is not the one the game asked for.
        gameServiceLog(this, "doCreateOrderNo: the created order is refused: " + problem);
        endGameOrder(OrderCallBackInfo::failed(Value(), OrderCallBackInfo::kBadReply));
        return;
    }
    const std::string operatorOrderId = data["orderid"].description();
    for (const GameOrder& ended : m_endedOrders) {
        if (ended.operatorOrderId == operatorOrderId) {
            // The id of an order that had its result: a late notice of that payment would be taken
            // for this one's.
            gameServiceLog(this, "doCreateOrderNo: the created order is refused: its id " + operatorOrderId +
                                     " is an earlier order's");
            endGameOrder(OrderCallBackInfo::failed(Value(), OrderCallBackInfo::kBadReply));
            return;
        }
    }
    m_amount = Value(data["amount"].description());

    GameServicePayment payment;
    payment.productName = data["goods_name"];
    payment.gameOrderId = operatorOrderId;
    payment.count = 1;
    payment.amount = order->amount;
    payment.extra = textOf(data["extra"]);
    payment.goodsId = channel().channelType() == kFixedGoodsChannel ? Value(kFixedGoodsId) : data["goods_id"];
    order->operatorOrderId = payment.gameOrderId;
    order->amountText = m_amount;
    // The channel may answer within the call (a centre that cannot open), so the order is ready
    // for its result first.
    if (channel().pay(payment, GameServiceRole::fromMembers(data)) != 0 && openOrder(serial)) {
        gameServiceLog(this,
                       "doCreateOrderNo: the channel did not start the payment of " + payment.gameOrderId);
        endGameOrder(OrderCallBackInfo::notPaid(Value(), Value(payment.gameOrderId), m_amount,
                                                OrderCallBackInfo::kNotStarted));
    }
}

void StatisticsSDKAPI::channelRechargeResult(const Notification& notification) {
    const Value& userInfo = notification.userInfo;
    gameServiceLog(this, "充值结果 order " + logSummary(userInfo["cpOrderId"]) + ", error " +
                             logSummary(userInfo["error"]) + ", amount " + logSummary(m_amount));
    const std::optional<std::int64_t> errorValue = oskit::wholeNumberOf(userInfo["error"]);
    if (!errorValue || (*errorValue != 0 && *errorValue != -400 && *errorValue != -401)) {
        return;
    }
    const std::int64_t error = *errorValue;
    const bool paid = error == 0;
    const std::string cpOrderId = textOf(userInfo["cpOrderId"]);
    if (m_gameOrder && !m_gameOrder->operatorOrderId.empty() && m_gameOrder->operatorOrderId == cpOrderId) {
        const Value amount = m_gameOrder->amountText;
        endGameOrder(
            paid ? OrderCallBackInfo::paid(userInfo["orderId"], userInfo["cpOrderId"], amount, Value())
                 : OrderCallBackInfo::notPaid(
                       userInfo["orderId"], userInfo["cpOrderId"], amount,
                       error == -401 ? Value(OrderCallBackInfo::kNotStarted) : userInfo["msg"]));
        if (!paid) {
            gameServiceLog(this, "充值失败数据" + logSummary(userInfo["orderId"]) + "," + cpOrderId);
        }
        return;
    }
    for (GameOrder& ended : m_endedOrders) {
        if (ended.operatorOrderId == cpOrderId) {
            // The game heard this order's result already; only money taken after it is news, and
            // only once.
            if (paid && !ended.reportedPaid) {
                ended.reportedPaid = true;
                post(ShellNotification::kCreatOrderCallBack,
                     OrderCallBackInfo::paid(userInfo["orderId"], userInfo["cpOrderId"], ended.amountText,
                                             ended.cpOrderid));
            }
            return;
        }
    }
    // Not a game order of this client (an overlay's own payment): no game order id goes with it.
    if (paid) {
        Value info = OrderCallBackInfo::paid(userInfo["orderId"], userInfo["cpOrderId"], m_amount, Value());
        post(ShellNotification::kCreatOrderCallBack, std::move(info));
        return;
    }
    post(ShellNotification::kCreatOrderCallBack,
         OrderCallBackInfo::notPaid(userInfo["orderId"], userInfo["cpOrderId"], m_amount, Value()));
    gameServiceLog(this, "充值失败数据" + logSummary(userInfo["orderId"]) + "," + cpOrderId);
}
