/*
 * The application's single channel SDK: start() merges the bundle's configuration file with the
 * caller's entries, finds the registered adapter and starts it, then listens to the adapter's four
 * notifications. Logins the adapter reports are checked with the channel's server before the game
 * hears of them, and each payment first opens an order on that server, then goes to the adapter.
 * Open orders are kept in a bounded list so that each result the adapter reports reaches the game
 * once under the order it names. login, logout and pay answer -1 until start has found an adapter.
 */
#include "channel_sdk/ChannelSDK.h"

#include <algorithm>

#include "channel_sdk/ChannelAdapterRegistry.h"
#include "channel_sdk/ChannelConfigFile.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/app/AlertPresenter.h"
#include "oskit/app/Application.h"
#include "oskit/foundation/Log.h"

namespace {

oskit::NotificationCenter& center() {
    return oskit::NotificationCenter::defaultCenter();
}

// Absent and null both become "", so a missing product key or order id reads as empty text.
std::string text(const oskit::Value& value) {
    return value.isAbsent() || value.isNull() ? std::string() : value.description();
}

}  // namespace

// A function-local static, built on the first call; every caller shares it and its state.
ChannelSDK& ChannelSDK::shared() {
    static ChannelSDK sdk;
    return sdk;
}

int ChannelSDK::start(const oskit::Value& configuration, oskit::Application* application,
                      const oskit::Value& launchOptions) {
    if (m_adapter) {
        // The game may ask again: the adapter and its observers stay as they are, so one login
        // still gives one notification; the caller hears the start result again.
        oskit::nsLog("%sstarted already", kLogPrefix);
        // The result exists only once the adapter has reported init; if it has not yet, nothing is
        // posted here and adapterInit will post it later.
        if (m_initResult) {
            center().post(ChannelSDKInitNotification, nullptr, *m_initResult);
        }
        return 0;
    }
    const ChannelSDKSettings settings = ChannelSDKSettings::current();
    // The file comes first and the caller's entries overwrite it key by key: a file productKey "A"
    // and a start productKey "B" leave "B".
    m_configuration = ChannelConfigFile::read(oskit::Bundle::main(), settings.configName, settings.configKey,
                                              kLogPrefix);
    // A start configuration that is not a dictionary is ignored, and the file's values stand
    // alone.
    if (configuration.isDictionary()) {
        for (const auto& [key, value] : configuration.dictionary()) {
            m_configuration.set(key, value);
        }
    }
    m_adapter = ChannelAdapterRegistry::shared().adapterNamed(kAdapterClassName);
    // m_adapter stays empty, so a later start runs the whole sequence again rather than taking the
    // early return.
    if (!m_adapter) {
        oskit::nsLog("%sno adapter named %s", kLogPrefix, kAdapterClassName);
        center().post(ChannelSDKInitNotification, nullptr,
                      oskit::Value::dictionary({{"error", -1}, {"msg", "channel adapter missing"}}));
        return -1;
    }
    // The server exists before any observer can call adapterLogin, which uses it.
    m_server = std::make_unique<ChannelSDKServer>();
    // Observers are registered before the adapter starts, so notifications it posts while starting
    // have a listener.
    observeAdapter();
    m_adapter->start(m_configuration, application, launchOptions);
    return 0;
}

void ChannelSDK::observeAdapter() {
    // Each lambda captures this; the observations live in members until reset() drops them.
    m_initObservation = center().observe(ChannelAdapterInitNotification, nullptr,
                                         [this](const oskit::Notification& n) { adapterInit(n); });
    m_loginObservation = center().observe(ChannelAdapterLoginNotification, nullptr,
                                          [this](const oskit::Notification& n) { adapterLogin(n); });
    m_logoutObservation = center().observe(ChannelAdapterLogoutNotification, nullptr,
                                           [this](const oskit::Notification& n) { adapterLogout(n); });
    m_rechargeObservation = center().observe(ChannelAdapterRechargeNotification, nullptr,
                                             [this](const oskit::Notification& n) { adapterRecharge(n); });
}

void ChannelSDK::adapterInit(const oskit::Notification& notification) {
    // Success needs "error" present and 0; a notification without "error" counts as a failure.
    const bool started = notification.userInfo["error"].integerValue() == 0 &&
                         !notification.userInfo["error"].isAbsent();
    // Kept so that a repeated start can post the same result again.
    m_initResult = oskit::Value::dictionary(
        {{"error", started ? 0 : -1}, {"msg", started ? "init success" : "init fail"}});
    center().post(ChannelSDKInitNotification, nullptr, *m_initResult);
}

int ChannelSDK::channelType() {
    return m_adapter ? static_cast<int>(m_adapter->channelCode().intValue()) : 0;
}

oskit::Value ChannelSDK::configValue(const std::string& key) const {
    return m_configuration[key];
}

std::string ChannelSDK::channelName() {
    return m_adapter ? m_adapter->channelName() : std::string();
}

std::string ChannelSDK::productKey() const {
    return text(m_configuration[kProductKey]);
}

std::string ChannelSDK::productCode() const {
    return text(m_configuration[kProductCode]);
}

int ChannelSDK::login() {
    return m_adapter ? m_adapter->login() : -1;
}

int ChannelSDK::logout() {
    return m_adapter ? m_adapter->logout() : -1;
}

oskit::Value ChannelSDK::realNameInfo() {
    return m_adapter ? m_adapter->realNameInfo() : oskit::Value();
}

void ChannelSDK::adapterLogin(const oskit::Notification& notification) {
    // A channel-side failure goes to the game with its "msg" as is, and the server is never asked.
    if (notification.userInfo["error"].integerValue() != 0) {
        center().post(ChannelSDKLoginNotification, nullptr,
                      oskit::Value::dictionary({{"error", -1}, {"msg", notification.userInfo["msg"]}}));
        return;
    }
    // Each reported login gets a new number; logout also advances the counter, so only the newest
    // verification is acted on.
    const std::uint64_t attempt = ++m_loginAttempt;
    // The adapter's user and session ids as they are at report time are what the server checks.
    m_server->verifyLogin(productCode(), productKey(), m_adapter->userId(), m_adapter->sessionId(),
                          [this, attempt](const ChannelSDKServer::Reply& reply) { loginVerified(reply, attempt); });
}

void ChannelSDK::loginVerified(const ChannelSDKServer::Reply& reply, std::uint64_t attempt) {
    // Example: login 1 is sent, login 2 follows, then the reply for 1 arrives: 1 != 2, so it is
    // dropped. A reset leaves no adapter, which also drops it.
    if (attempt != m_loginAttempt || !m_adapter) {
        return;  // a later login (or a logout) came first
    }
    const oskit::Value& data = reply.data;
    // A verified login needs an ok reply whose "user_id" is a non-empty string.
    if (!reply.ok() || !data["user_id"].isString() || data["user_id"].string().empty()) {
        oskit::nsLog("%slogin not verified: %s", kLogPrefix, reply.message.c_str());
        // A login the channel cannot verify is ended on the platform too, quietly: the game never
        // had it.
        m_quietLogout = true;
        m_adapter->logout();
        // The flag holds only during the call, so a logout notification the adapter posts
        // afterwards still reaches the game.
        m_quietLogout = false;
        center().post(ChannelSDKLoginNotification, nullptr,
                      oskit::Value::dictionary(
                          {{"error", -1}, {"msg", reply.message.empty() ? "login verification failed" : reply.message}}));
        // The alert comes after the failure notification, and its single button ends the
        // application.
        if (!reply.alert.empty()) {
            showOperatorAlert(reply.alert);
        }
        return;
    }
    // The identity comes from the server's reply, not from the adapter's own user id.
    m_userId = data["user_id"];
    // Without a string "user_name" the user id doubles as the name.
    m_userName = data["user_name"].isString() ? data["user_name"] : data["user_id"];
    // The adapter learns the verified identity before the game is told, so the game's handler
    // already sees it there.
    m_adapter->updateUserId(m_userId);
    m_adapter->updateUserNick(m_userName);
    m_adapter->updateUserData(data);
    center().post(ChannelSDKLoginNotification, nullptr,
                  oskit::Value::dictionary({{"error", 0},
                                            {"msg", "login success"},
                                            {"user_token", data["user_token"]},
                                            {"userId", m_userId}}));
    if (!reply.alert.empty()) {
        showOperatorAlert(reply.alert);
    }
}

void ChannelSDK::adapterLogout(const oskit::Notification&) {
    // Advancing the counter makes any verification still in flight stale; the identity is cleared
    // even for a quiet logout.
    ++m_loginAttempt;
    m_userId = oskit::Value();
    m_userName = oskit::Value();
    if (m_quietLogout) {
        return;
    }
    center().post(ChannelSDKLogoutNotification, nullptr, oskit::Value::dictionary({{"msg", "logout"}}));
}

void ChannelSDK::updateRole(const ChannelRoleInfo& role, bool created) {
    if (m_adapter) {
        m_adapter->updateRole(role, created);
    }
}

int ChannelSDK::pay(const ChannelProductInfo& product, const ChannelRoleInfo& role) {
    if (!m_adapter) {
        return -1;
    }
    // Example: an amount of 0.00 is 0 cents, so -1 is returned and no recharge notification is
    // posted.
    if (product.amount.cents() <= 0) {
        oskit::nsLog("%sa payment of %s is refused", kLogPrefix, product.amount.text().c_str());
        return -1;
    }
    // "uid" is the verified user id's text, or "" when no login was verified.
    oskit::Value fields = oskit::Value::dictionary({
        {"uid", ChannelSDKServer::field(m_userId)},
        {"cp_order_id", product.productOrderID},
        {"goods_id", product.goodsID},
        {"goods_name", product.productName},
        {"amount", product.amount.text()},
        {"server_id", role.serverId},
        {"role_id", role.gameRoleID},
        {"extra", product.extrasParams},
    });
    // product and role are captured by value, so they outlive the caller's records until the
    // reply.
    m_server->createOrder(productCode(), productKey(), std::move(fields),
                          [this, product, role](const ChannelSDKServer::Reply& reply) {
                              orderOpened(reply, product, role);
                          });
    // 0 means only that the order request went out; the outcome arrives as a recharge
    // notification.
    return 0;
}

void ChannelSDK::orderOpened(const ChannelSDKServer::Reply& reply, const ChannelProductInfo& product,
                             const ChannelRoleInfo& role) {
    if (!m_adapter) {
        return;
    }
    const std::string orderId = text(reply.data["order_id"]);
    // A refusal, or a reply without "order_id", is reported as -401 with an empty channel order id
    // and the game's order id.
    if (!reply.ok() || orderId.empty()) {
        oskit::nsLog("%sorder refused: %s", kLogPrefix, reply.message.c_str());
        postRecharge(kPaymentNotStarted, reply.message.empty() ? "order failed" : reply.message, "",
                     product.productOrderID);
        if (!reply.alert.empty()) {
            showOperatorAlert(reply.alert);
        }
        return;
    }
    // The order is recorded before buy(), so a result the adapter reports from inside buy() finds
    // it.
    keepOpenOrder(PendingOrder{orderId, product.productOrderID});
    m_adapter->updateOrderData(reply.data);
    m_adapter->buy(orderId, product, role);
}

void ChannelSDK::keepOpenOrder(PendingOrder order) {
    // An order of the same id (the channel's server gave it twice) is the new one from now on.
    std::erase_if(m_openOrders, [&](const PendingOrder& open) { return open.orderId == order.orderId; });
    // Example: with 32 open orders, none answered, the oldest is reported as -400 and dropped, and
    // the new one takes its place, so the list stays at 32.
    if (m_openOrders.size() >= kMaxOpenOrders) {
        auto answered = std::find_if(m_openOrders.begin(), m_openOrders.end(),
                                     [](const PendingOrder& open) { return open.failureReported; });
        if (answered == m_openOrders.end()) {
            // The adapter never answered the oldest: it ends here, as not paid, rather than never.
            answered = m_openOrders.begin();
            // Posted before the erase, while the iterator still points at the order.
            postRecharge(kPaymentNotMade, "pay fail", answered->orderId, answered->cpOrderId);
        }
        oskit::nsLog("%sorder \"%s\" is no longer followed", kLogPrefix, answered->orderId.c_str());
        m_openOrders.erase(answered);
    }
    m_openOrders.push_back(std::move(order));
}

void ChannelSDK::adapterRecharge(const oskit::Notification& notification) {
    const oskit::Value& info = notification.userInfo;
    const std::string orderId = text(info["orderId"]);
    const auto open = std::find_if(m_openOrders.begin(), m_openOrders.end(),
                                   [&](const PendingOrder& order) { return order.orderId == orderId; });
    // An empty or unknown order id matches nothing open, so a result reported twice, or after
    // eviction, is logged and dropped.
    if (orderId.empty() || open == m_openOrders.end()) {
        oskit::nsLog("%sa payment result for order \"%s\", which is not an open order, is ignored", kLogPrefix,
                     orderId.c_str());
        return;
    }
    // As with init, "error" must be present and 0 for a payment to count.
    const bool paid = info["error"].integerValue() == 0 && !info["error"].isAbsent();
    // Copied because the erase below invalidates the iterator.
    const PendingOrder order = *open;
    if (paid) {
        m_openOrders.erase(open);
        postRecharge(0, "pay success", order.orderId, order.cpOrderId);
        return;
    }
    // The payment centre also reports refusals it stays open after (the player may pay another
    // way): the game hears the first failure, and still hears a payment that follows.
    if (!order.failureReported) {
        open->failureReported = true;
        postRecharge(kPaymentNotMade, "pay fail", order.orderId, order.cpOrderId);
    }
}

void ChannelSDK::postRecharge(std::int64_t error, const std::string& message, const std::string& orderId,
                              const std::string& cpOrderId) {
    center().post(ChannelSDKRechargeNotification, nullptr,
                  oskit::Value::dictionary(
                      {{"error", error}, {"msg", message}, {"orderId", orderId}, {"cpOrderId", cpOrderId}}));
}

void ChannelSDK::showOperatorAlert(const std::string& message) {
    // The presenter set on the SDK wins, then the current application's; with neither the text is
    // only logged.
    oskit::AlertPresenter* presenter = m_alerts;
    if (!presenter && oskit::Application::current()) {
        presenter = &oskit::Application::current()->alertPresenter();
    }
    if (!presenter) {
        oskit::nsLog("%s%s", kLogPrefix, message.c_str());
        return;
    }
    // Fixed title and a single button whose press runs the terminate callback if set, else quits
    // the current application.
    presenter->present(oskit::Alert{"提示", message, {"确定"}, [this](int) {
                                        if (m_terminate) {
                                            m_terminate();
                                        } else if (oskit::Application* application = oskit::Application::current()) {
                                            application->quit();
                                        }
                                    }});
}

void ChannelSDK::reset() {
    // Observations go first, so no notification reaches the SDK while its other state is being
    // cleared.
    m_initObservation.reset();
    m_loginObservation.reset();
    m_logoutObservation.reset();
    m_rechargeObservation.reset();
    m_adapter.reset();
    m_server.reset();
    m_configuration = oskit::Value();
    m_initResult.reset();
    m_userId = oskit::Value();
    m_userName = oskit::Value();
    m_loginAttempt = 0;
    m_quietLogout = false;
    m_openOrders.clear();
    m_alerts = nullptr;
    m_terminate = nullptr;
    m_applicationEvents.clear();
}
