#include "tools/tavix-demo-servers/DemoPlatform.h"

#include <ctime>

#include "platform_sdk/core/DVEndpoints.h"

namespace tavix::demo {

namespace {

using oskit::Value;

test::FakePlatformServer::Reply valueReply(Value value) {
    test::FakePlatformServer::Reply reply;
    reply.value = std::move(value);
    return reply;
}

constexpr const char* kCustomerServicePage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>客服</title>
<style>body{font:16px sans-serif;margin:20px;color:#333}h2{color:#4988FD}</style></head>
<body><h2>在线客服</h2><p>您好，请问有什么可以帮您？</p><p>工作时间：每天 9:00 - 22:00</p></body></html>
)html";

}  // namespace

const std::vector<DemoPlatform::Account>& DemoPlatform::accounts() {
    static const std::vector<Account> accounts = {
        {"demo01", "demo123", 1000},
        {"demo02", "demo456", 30},
        {"demo03", "demo789", 0, true},
    };
    return accounts;
}

DemoPlatform::DemoPlatform(test::FakePlatformServer& server) : m_server(server) {
    for (const Account& account : accounts()) {
        m_coins[account.userName] = account.coins;
    }
    m_server.replyWith(DVPath::kPasswordLogin, [this](const Received& request) { return passwordLogin(request); });
    // No notice to show.
    m_server.reply(DVPath::kLoginNotice,
                   Value::dictionary({{"code", 1},
                                      {"data", Value::dictionary({{"content", Value::null()}, {"status", 0}, {"id", 1}})},
                                      {"msg", "ok"}}));
    m_server.replyWith(DVPath::kLoginSubAccounts, [](const Received& request) {
        const std::string user = request.parameters["z"].description();
        return valueReply(Value::dictionary({{"data", Value::array({Value::dictionary({{"id", 1},
                                                                                        {"nickname", "主号"},
                                                                                        {"username", user},
                                                                                        {"sign", "sign-" + user},
                                                                                        {"login_time", "1765600000"},
                                                                                        {"lasttime", "1"}})})},
                                             {"headimage", ""},
                                             {"msg", "ok"}}));
    });
    m_server.reply(DVPath::kSubAccountCheck, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    m_server.replyWith(DVPath::kPayWays, [this](const Received& request) { return payWays(request); });
    m_server.replyWith(DVPath::kCoinOrder, [this](const Received& request) { return coinOrder(request); });
    // No update is due.
    m_server.reply(DVPath::kSdkInfo, Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", ""}})}}));
    m_server.replyWith(DVPath::kOnlineTime, onlineTime);
    m_server.page(test::FakePlatformServer::kBasePath + std::string("sdkservicesdk/sdk_kefu_index"),
                  kCustomerServicePage);
    for (const char* path : {DVPath::kSetRole, DVPath::kLogout}) {
        m_server.reply(path, Value::dictionary({{"z", 1}, {"code", 1}, {"msg", "ok"}}));
    }
}

DemoPlatform::Reply DemoPlatform::onlineTime(const Received& request) {
    const std::string user = request.parameters["n"].description();
    for (const Account& account : accounts()) {
        if (account.userName == user && account.dayUsedUp) {
            return valueReply(Value::dictionary({{"z", -2}, {"b", kDayUsedUpMessage}}));
        }
    }
    return valueReply(Value::dictionary({{"z", 1}, {"b", "ok"}}));
}

long DemoPlatform::coinsOf(const std::string& userName) const {
    std::lock_guard lock(m_mutex);
    auto found = m_coins.find(userName);
    return found == m_coins.end() ? 0 : found->second;
}

DemoPlatform::Reply DemoPlatform::passwordLogin(const Received& request) {
    const std::string user = request.parameters["z"].description();
    const std::string password = request.parameters["b"].description();
    for (const Account& account : accounts()) {
        if (account.userName == user && account.password == password) {
            return valueReply(Value::dictionary({{"z", 1},
                                                 {"b", user},
                                                 {"c", password},
                                                 {"d", "sign-" + user},
                                                 {"e", std::to_string(std::time(nullptr))},
                                                 {"sid", "sid-" + user},
                                                 {"rz", "0"},
                                                 {"isck", "0"},
                                                 {"nrz", "2"},
                                                 {"url", m_server.origin() + "/box"}}));
        }
    }
    return valueReply(Value::dictionary({{"z", 0}, {"d", "账号或密码错误"}}));
}

DemoPlatform::Reply DemoPlatform::payWays(const Received& request) {
    const long coins = coinsOf(request.parameters["zz"].description());
    return valueReply(Value::dictionary(
        {{"code", 1},
         {"data", Value::array({Value::dictionary({{"z", 1}, {"b", "平台币"}, {"c", 0}})})},
         {"djq", 0},
         {"ttb", coins},
         {"starcoin", 0},
         {"discount", 1},
         {"billion", false},
         {"b_discount", 1},
         {"coupon", false}}));
}

DemoPlatform::Reply DemoPlatform::coinOrder(const Received& request) {
    // "f": the user; "b": the coins to pay after discounts.
    const std::string user = request.parameters["f"].description();
    const long price = request.parameters["b"].integerValue();
    std::lock_guard lock(m_mutex);
    auto account = m_coins.find(user);
    if (account == m_coins.end() || price <= 0 || account->second < price) {
        return valueReply(Value::dictionary({{"z", -4}, {"c", "平台币余额不足"}}));
    }
    account->second -= price;
    return valueReply(Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "demo-" + std::to_string(++m_orders)}}));
}

}  // namespace tavix::demo
