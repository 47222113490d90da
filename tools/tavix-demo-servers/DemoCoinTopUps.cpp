#include "tools/tavix-demo-servers/DemoCoinTopUps.h"

#include <optional>

#include "oskit/foundation/PercentEscape.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayMoney.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

std::string text(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

// Coins (10 to the yuan) for a top-up amount from 10 to 1000 yuan with at most one decimal; none
// for anything else.
std::optional<long> topUpCoins(const Value& money) {
    const std::optional<std::int64_t> micros = DVPayMoney::micros(text(money));
    constexpr std::int64_t kYuan = 1'000'000;
    if (!micros || *micros < 10 * kYuan || *micros > 1000 * kYuan || *micros % (kYuan / 10) != 0) {
        return std::nullopt;
    }
    return static_cast<long>(*micros * 10 / kYuan);
}

test::FakePlatformServer::Reply refusedAmount() {
    return valueReply(Value::dictionary({{"z", 0}, {"b", "充值金额须在10至1000元之间"}}));
}

}  // namespace

DemoCoinTopUps::DemoCoinTopUps(test::FakePlatformServer& server, DemoPayments& payments)
    : m_server(server), m_payments(payments) {
    m_server.replyWith(DVPath::kCoinBalance, [this](const Received& request) { return balance(request); });
    m_server.replyWith(DVPath::kCoinTopUpAppPay, [this](const Received& request) { return appTopUp(request); });
    m_server.replyWith(DVPath::kCoinTopUpWebPay, [this](const Received& request) { return webTopUp(request); });
}

// "b": the user. Confirmed top-ups (web page or provider) are credited first, each once.
DemoCoinTopUps::Reply DemoCoinTopUps::balance(const Received& request) {
    const std::string user = text(request.parameters["b"]);
    {
        std::lock_guard lock(m_mutex);
        for (auto order = m_webTopUps.begin(); order != m_webTopUps.end();) {
            if (order->second.first == user && m_server.webPaymentConfirmed(order->first)) {
                m_payments.credit(user, order->second.second);
                order = m_webTopUps.erase(order);
            } else {
                ++order;
            }
        }
    }
    return valueReply(Value::dictionary({{"z", 1}, {"b", m_payments.walletOf(user).coins}}));
}

// "c": the user, "b": the amount. The order string names, as a provider's order does, where the
// provider tells the merchant of the payment: the demo's provider stand-in confirms the order
// there when the player pays (not when he cancels), and the balance credits it then, once.
DemoCoinTopUps::Reply DemoCoinTopUps::appTopUp(const Received& request) {
    const std::optional<long> coins = topUpCoins(request.parameters["b"]);
    if (!coins) {
        return refusedAmount();
    }
    std::lock_guard lock(m_mutex);
    const std::string order = "ptb" + std::to_string(++m_orders);
    m_webTopUps[order] = {text(request.parameters["c"]), *coins};
    const std::string notify = m_server.origin() + "/h5pay/confirm?order=" + order;
    return valueReply(Value::dictionary(
        {{"z", 1},
         {"c", "out_trade_no=" + order + "&total_amount=" + text(request.parameters["b"]) +
                   "&subject=coins&notify_url=" + oskit::percentEscaped(notify, "-._~") + "&sign=demo"}}));
}

// "c": the user, "b": the amount. The reply's "c" is the order's payment page.
DemoCoinTopUps::Reply DemoCoinTopUps::webTopUp(const Received& request) {
    const std::optional<long> coins = topUpCoins(request.parameters["b"]);
    if (!coins) {
        return refusedAmount();
    }
    std::lock_guard lock(m_mutex);
    const std::string order = std::to_string(900000 + ++m_orders);
    m_webTopUps[order] = {text(request.parameters["c"]), *coins};
    return valueReply(Value::dictionary({{"z", 1}, {"b", "ok"}, {"c", m_server.paymentPageURL(order)}}));
}

}  // namespace tavix::demo
