#include "tools/tavix-demo-servers/DemoUserCentre.h"

#include <algorithm>
#include <optional>
#include <vector>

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

constexpr const char* kWelfareText =
    "1. 单日累计充值满100元，可联系客服领取专属礼包一份。\n"
    "2. 单日累计充值满500元，额外赠送限定时装一套。\n"
    "3. 活动期间每日登录即可领取体力与钻石，连续登录七天更有神秘大礼。\n"
    "4. 所有福利以游戏内邮件形式发放，请注意查收；如有疑问请联系客服。";

}  // namespace

DemoUserCentre::DemoUserCentre(test::FakePlatformServer& server, DemoPayments& payments)
    : m_server(server), m_payments(payments) {
    m_server.replyWith(DVPath::kCoinBalance, [this](const Received& request) { return balance(request); });
    m_server.replyWith(DVPath::kCoinTopUpAppPay, [this](const Received& request) { return appTopUp(request); });
    m_server.replyWith(DVPath::kCoinTopUpWebPay, [this](const Received& request) { return webTopUp(request); });
    m_server.replyWith(DVPath::kWelfare, welfare);
    m_server.replyWith(DVPath::kServerList, servers);
}

// "b": the user. Confirmed web top-ups are credited first, each once.
DemoUserCentre::Reply DemoUserCentre::balance(const Received& request) {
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

// "c": the user, "b": the amount. The provider's stand-in answers in the app alone, so the demo
// credits a provider-app top-up when it is ordered.
DemoUserCentre::Reply DemoUserCentre::appTopUp(const Received& request) {
    const std::optional<long> coins = topUpCoins(request.parameters["b"]);
    if (!coins) {
        return refusedAmount();
    }
    const std::string user = text(request.parameters["c"]);
    m_payments.credit(user, *coins);
    std::lock_guard lock(m_mutex);
    return valueReply(Value::dictionary(
        {{"z", 1},
         {"c", "out_trade_no=ptb" + std::to_string(++m_orders) + "&total_amount=" + text(request.parameters["b"]) +
                   "&subject=coins&sign=demo"}}));
}

// "c": the user, "b": the amount. The reply's "c" is the order's payment page.
DemoUserCentre::Reply DemoUserCentre::webTopUp(const Received& request) {
    const std::optional<long> coins = topUpCoins(request.parameters["b"]);
    if (!coins) {
        return refusedAmount();
    }
    std::lock_guard lock(m_mutex);
    const std::string order = std::to_string(900000 + ++m_orders);
    m_webTopUps[order] = {text(request.parameters["c"]), *coins};
    return valueReply(Value::dictionary({{"z", 1}, {"b", "ok"}, {"c", m_server.paymentPageURL(order)}}));
}

DemoUserCentre::Reply DemoUserCentre::welfare(const Received&) {
    Value vip = Value::array({});
    const char* recharges[] = {"100元", "500元", "1000元", "3000元", "5000元"};
    for (int i = 0; i < 5; ++i) {
        vip.append(Value::dictionary({{"item1", "VIP" + std::to_string(i + 1)}, {"item2", recharges[i]}}));
    }
    return valueReply(Value::dictionary(
        {{"a", 1},
         {"b", "ok"},
         {"c", Value::dictionary({{"fanli", "单日充值满100元返10%平台币，满500元返15%"},
                                  {"vipList", vip},
                                  {"box_content", kWelfareText}})}}));
}

// "pagecode": two pages of eight servers, the first ones open.
DemoUserCentre::Reply DemoUserCentre::servers(const Received& request) {
    constexpr int kPages = 2;
    constexpr int kPerPage = 8;
    const int page = std::max(1, std::min(kPages, static_cast<int>(request.parameters["pagecode"].intValue())));
    Value lists = Value::array({});
    for (int i = 0; i < kPerPage; ++i) {
        const int number = (page - 1) * kPerPage + i + 1;
        lists.append(Value::dictionary({{"servername", "双线" + std::to_string(number) + "服"},
                                        {"day", "12月" + std::to_string(number + 1) + "日"},
                                        {"hour", number % 2 ? "10:00" : "18:00"},
                                        {"status", number <= 12}}));
    }
    return valueReply(Value::dictionary({{"auto", true}, {"lists", lists}, {"now_page", page}, {"total_page", kPages}}));
}

}  // namespace tavix::demo
