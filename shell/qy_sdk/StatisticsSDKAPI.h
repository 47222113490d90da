#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/Value.h"
#include "oskit/net/ReachabilityMonitor.h"
#include "shell/qy_sdk/GameServiceChannel.h"
#include "shell/qy_sdk/GameServiceOperator.h"
#include "shell/qy_sdk/ZSUserData.h"

class timer;

namespace oskit {
class Application;
}

// The shell's game-service client: it sits between the application delegate, the channel SDK and
// the game operator's server. It starts the channel SDK, announces the game once the channel is
// ready and the network kind is known, exchanges the channel login for the operator's uid and
// token, creates orders and hands them to the channel's payment, and reports roles. It answers
// only through the shell notifications (ShellNotifications.h) on its notification centre. Main
// thread only.
class StatisticsSDKAPI {
public:
    // What the client talks to. Anything left null is the process's own.
    struct Environment {
        oskit::NotificationCenter* center = nullptr;
        GameServiceChannel* channel = nullptr;
        GameServiceOperator* operatorServer = nullptr;
        oskit::net::ReachabilityMonitor* reachability = nullptr;
        // The online-seconds counter started by successful role reports.
        timer* onlineTimer = nullptr;
        // Where the init request's retries are timed.
        oskit::RunLoop* loop = nullptr;
    };

    StatisticsSDKAPI();
    explicit StatisticsSDKAPI(Environment environment);
    ~StatisticsSDKAPI();
    StatisticsSDKAPI(const StatisticsSDKAPI&) = delete;
    StatisticsSDKAPI& operator=(const StatisticsSDKAPI&) = delete;

    // The one client (made on first use; its creation clears "isInit" and "isLogin" from the
    // standard user defaults).
    static StatisticsSDKAPI& sharedInstance();
    // Puts `client` (not owned; null for the process's own) in the shared place, for tests.
    static void setSharedInstance(StatisticsSDKAPI* client);

    // --- start and login
    // The game's "initSdk": registers for the channel SDK's notifications (once, however often
    // this is called), keeps the game id and channel key, and starts the channel SDK. A repeat
    // while the channel SDK is starting or started does not start it again; a repeat after a
    // failed channel start retries. Always true.
    bool applicationDidFinishLaunching(oskit::Application* application, const oskit::Value& launchOptions,
                                       const std::string& quickKey, const std::string& quickCode,
                                       const std::string& gameid, const std::string& chennleId);
    // Opens the channel login; nothing is posted.
    void sdkLogin();
    // Logs out of the channel; its logout notification posts "logoutCallBack".
    void sdkLoginOut();

    // Handlers of the channel SDK's notifications (registered by the start).
    void channelInitResult(const oskit::Notification& notification);
    void channelLoginResult(const oskit::Notification& notification);
    void channelLogoutResult(const oskit::Notification& notification);
    void channelRechargeResult(const oskit::Notification& notification);

    // Sets the request signer's game id, key and channel type, keeps the window and waits for the
    // network kind: each status report stores "osNetMode" and sends the init request; monitoring
    // ends at the first status other than not reachable.
    void doInitWithAppId(const std::string& appId, const std::string& chennleId, const std::string& channel);
    // Sends "/v1/game/init?" ({"info": "{}"}). When no reply comes (the transport failed or the
    // reply was no {code, ...} object) and the device has a network, "initFailCallBack" is posted
    // and the request is sent again after a back-off (1 s, doubling up to 30 s) until a reply comes.
    void addQYAppId(const std::string& appId, const std::string& channelId, const std::string& osNetMode);
    // Sends the init request again now (the player's retry); nothing unless a retry is waiting.
    void retryInit();
    // Seconds before the next automatic init retry, doubling from the first.
    static double initRetryDelay(int failures);
    // Sends "/v1/user/channelLogin?" with a ChannelLoginInfo.
    void doLoginWithData(const oskit::Value& channelLoginInfo);

    // --- orders
    // The game's "pay": keeps the order's "cp_orderid", sets its "chl_uid" to the channel user id
    // and sends it to "/v1/order/createOrder?"; a created order whose data matches the game's
    // (amount, types) goes on to the channel's payment. Every order handed in ends with exactly one
    // "creatOrderCallBack" naming its "cp_orderid": refused at once when its amount is not money
    // or another order is still open (one at a time), failed when the request fails or the reply
    // is refused or does not match, else the payment's result. The open order handed in again
    // (same "cp_orderid") is no new order and has no result of its own.
    void doCreateOrderNo(oskit::Value orderRequest);
    // Whether a game order is open (handed in, without its result yet).
    bool hasOpenOrder() const { return m_gameOrder.has_value(); }

    // --- roles
    // The game's "reportRole": keeps the role, stores its fields for the overlays, updates the
    // channel's role and sends it to "/v1/game/upRole?"; the reply is posted as
    // "sdksubmitUserInfoSuccess" and a success starts the online-seconds counter. One report is
    // sent at a time: reports made meanwhile wait, the latest replacing the one before (a creation
    // is replaced only by a newer creation), and go out when the one sent has its reply or failed.
    void doRoleReport(const oskit::Value& roleReport);

    // The network kind text stored as "osNetMode": "未知网络", "无服务", "4G", "WIFI"; null for
    // any other status.
    static const char* networkKindText(oskit::net::ReachabilityMonitor::Status status);

    // Compact JSON of a dictionary (strings escaped and whole); "{}" for the empty one and for a
    // value JSON cannot hold.
    static std::string convertToJsonData(const oskit::Value& dictionary);

    // --- state, for the overlays and tests
    const std::string& APP_ID() const { return m_appId; }
    const std::string& CH_CLIS() const { return m_channelKey; }
    // The role record of the most recent role report (none before one).
    const std::optional<ZSUserData>& info() const { return m_info; }
    // Amount text of the last order the server created, and "cp_orderid" of the last order handed
    // in (Absent before).
    const oskit::Value& aoutom() const { return m_amount; }
    const oskit::Value& cp_orderid() const { return m_cpOrderid; }
    // Whether the channel SDK said it started.
    bool isChannelReady() const { return m_channelState == ChannelState::Ready; }

private:
    enum class ChannelState { NotStarted, Starting, Ready, Failed };
    // A game order from its hand-over to its result.
    struct GameOrder {
        std::uint64_t serial = 0;
        oskit::Value cpOrderid;
        Money amount;
        // The operator's order id once created (the channel reports it as "cpOrderId").
        std::string operatorOrderId;
        // The created order's amount text, for its result.
        oskit::Value amountText;
        // Whether the game has been told this order was paid: a repeated payment notice then is
        // no news (the game would hand out the goods twice).
        bool reportedPaid = false;
    };

    oskit::NotificationCenter& center();
    GameServiceChannel& channel();
    GameServiceOperator& operatorServer();
    oskit::net::ReachabilityMonitor& reachability();
    timer& onlineTimer();
    void post(const char* name, oskit::Value userInfo);

    void onInitReply(const oskit::Value& reply);
    void onInitFailed(const std::string& reason);
    void onLoginFailed(const std::string& reason);
    // A block that calls `handler` with its argument while this client lives (replies may come
    // after a client made by a test is gone).
    template <typename Argument>
    std::function<void(const Argument&)> whileAlive(void (StatisticsSDKAPI::*handler)(const Argument&)) {
        return [self = std::weak_ptr<StatisticsSDKAPI*>(m_self), handler](const Argument& argument) {
            if (auto client = self.lock(); client && *client) {
                ((*client)->*handler)(argument);
            }
        };
    }
    oskit::RunLoop& loop();
    void onLoginReply(const oskit::Value& reply);
    // Whether a reply to the login request `serial` is still the one the game waits for.
    bool isCurrentLogin(std::uint64_t serial) const { return serial == m_loginSerial; }
    void onOrderReply(std::uint64_t serial, const oskit::Value& reply);
    void onOrderRequestFailed(std::uint64_t serial, const std::string& reason);
    GameOrder* openOrder(std::uint64_t serial);
    // Posts the open order's one result (with its "cp_orderid") and closes it.
    void endGameOrder(oskit::Value result);
    void onRoleReply(const oskit::Value& reply);
    // Updates the channel's role and sends the report; the next waiting report goes when it ends.
    void sendRole(const oskit::Value& roleReport);
    void sendPendingRole();
    static bool isCreation(const oskit::Value& roleReport);
    void onNetworkStatus(oskit::net::ReachabilityMonitor::Status status);

    Environment m_environment;
    std::vector<oskit::NotificationCenter::Observation> m_observations;
    ChannelState m_channelState = ChannelState::NotStarted;
    std::string m_appId;
    std::string m_channelKey;
    std::optional<ZSUserData> m_info;
    oskit::Value m_amount;
    oskit::Value m_cpOrderid;
    std::optional<GameOrder> m_gameOrder;
    std::uint64_t m_orderSerial = 0;
    std::deque<GameOrder> m_endedOrders;
    // Init requests that came to nothing in a row, and the retry waiting for its time (0: none).
    int m_initFailures = 0;
    oskit::RunLoop::TimerId m_initRetry = 0;
    std::string m_netMode;
    // Counts operator logins sent and channel logouts: a reply answers only the latest login, and
    // none after a logout.
    std::uint64_t m_loginSerial = 0;
    // Whether a role report is on its way, and the reports waiting for it to end.
    bool m_roleInFlight = false;
    std::optional<oskit::Value> m_pendingCreation;
    std::optional<oskit::Value> m_pendingRole;
    // Replies may outlive a client made by a test.
    std::shared_ptr<StatisticsSDKAPI*> m_self;
};
