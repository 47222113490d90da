/*
 * Drives the game-service flow in stages. applicationDidFinishLaunching registers for channel
 * notifications and starts the channel SDK. channelInitResult then configures the operator server
 * and starts reachability monitoring, and each network report sends the init request, whose
 * failures are retried on the run loop with back-off. Channel login results are exchanged for an
 * operator token, guarded by m_loginSerial. Dependencies come from the Environment or the process
 * defaults. Reachability reports, init retries and operator replies reach the client only through
 * a weak pointer to m_self, which the destructor nulls.
 */
#include "shell/qy_sdk/StatisticsSDKAPI.h"

#include <algorithm>
#include <mutex>

#include "channel_sdk/ChannelSDK.h"
#include "oskit/foundation/UserDefaults.h"
#include "platform_sdk/core/LogSummary.h"
#include "shell/qy_sdk/ChannelLoginInfo.h"
#include "shell/qy_sdk/GameServiceLog.h"
#include "shell/qy_sdk/OperatorReplyData.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/QYPaths.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/timer.h"

using oskit::Notification;
using oskit::Value;
using Status = oskit::net::ReachabilityMonitor::Status;

namespace {

// Set only by setSharedInstance and cleared by the destructor of the client it names;
// sharedInstance prefers it over its own lazily made client.
StatisticsSDKAPI* g_sharedClient = nullptr;

// What the game hears when the operator's server gave no usable reply (the platform SDK's client
// texts for a transport failure).
constexpr const char* kUnreachableCode = "501";
constexpr const char* kUnreachableMessage = "无法连接服务器";

}  // namespace

// Every Environment member is null, so each accessor below falls back to the process default.
StatisticsSDKAPI::StatisticsSDKAPI() : StatisticsSDKAPI(Environment{}) {}

// m_self holds a pointer back to this object. Callbacks keep a weak_ptr to it and check both that
// it locks and that the pointer inside is still non-null.
StatisticsSDKAPI::StatisticsSDKAPI(Environment environment)
    : m_environment(environment), m_self(std::make_shared<StatisticsSDKAPI*>(this)) {}

// The self pointer is nulled first, so any copy of it that outlives this object reads null.
// Monitoring is stopped and its callback cleared only for an injected monitor; the shared monitor
// keeps its callback, which then fails to lock the weak pointer.
StatisticsSDKAPI::~StatisticsSDKAPI() {
    *m_self = nullptr;
    if (m_initRetry) {
        loop().cancel(m_initRetry);
    }
    if (m_environment.reachability) {
        m_environment.reachability->stopMonitoring();
        m_environment.reachability->setStatusCallback(nullptr);
    }
    if (g_sharedClient == this) {
        g_sharedClient = nullptr;
    }
}

StatisticsSDKAPI& StatisticsSDKAPI::sharedInstance() {
    if (g_sharedClient) {
        return *g_sharedClient;
    }
    // The client made here is never deleted. The user defaults are cleared only on this first
    // creation, not when an injected client is returned.
    static std::once_flag once;
    static StatisticsSDKAPI* client = nullptr;
    std::call_once(once, [] {
        client = new StatisticsSDKAPI();
        // A fresh process starts with no init or login state of an earlier one.
        oskit::UserDefaults defaults(oskit::UserDefaults::standardSuiteName());
        defaults.removeObjectForKey("isInit");
        defaults.removeObjectForKey("isLogin");
    });
    return *client;
}

void StatisticsSDKAPI::setSharedInstance(StatisticsSDKAPI* client) {
    g_sharedClient = client;
}

GameServiceChannel& StatisticsSDKAPI::channel() {
    // Each accessor returns the injected object when one is set and the process-wide one
    // otherwise; loop() defaults to the main run loop.
    return m_environment.channel ? *m_environment.channel : GameServiceChannel::process();
}

GameServiceOperator& StatisticsSDKAPI::operatorServer() {
    return m_environment.operatorServer ? *m_environment.operatorServer : GameServiceOperator::process();
}

oskit::net::ReachabilityMonitor& StatisticsSDKAPI::reachability() {
    return m_environment.reachability ? *m_environment.reachability
                                      : oskit::net::ReachabilityMonitor::shared();
}

timer& StatisticsSDKAPI::onlineTimer() {
    return m_environment.onlineTimer ? *m_environment.onlineTimer : timer::sharedInstance();
}

oskit::RunLoop& StatisticsSDKAPI::loop() {
    return m_environment.loop ? *m_environment.loop : oskit::RunLoop::main();
}

oskit::NotificationCenter& StatisticsSDKAPI::center() {
    return m_environment.center ? *m_environment.center : oskit::NotificationCenter::defaultCenter();
}

void StatisticsSDKAPI::post(const char* name, Value userInfo) {
    // Posted with a null sender, as the shell notifications promise.
    center().post(name, nullptr, std::move(userInfo));
}

std::string StatisticsSDKAPI::convertToJsonData(const Value& dictionary) {
    std::optional<std::string> json = QYNetWorkManager::convertToJsonData(dictionary);
    if (!json) {
        gameServiceLog(nullptr, "convertToJsonData: the value cannot be written as JSON");
        // The game still gets a valid empty JSON object rather than an empty string.
        return "{}";
    }
    return *json;
}

const char* StatisticsSDKAPI::networkKindText(Status status) {
    switch (status) {
        case Status::Unknown:
            return "未知网络";
        case Status::NotReachable:
            return "无服务";
        case Status::ReachableViaWWAN:
            return "4G";
        case Status::ReachableViaWiFi:
            return "WIFI";
    }
    // Reached only for a status value outside the four cases; onNetworkStatus then ignores the
    // report.
    return nullptr;
}

bool StatisticsSDKAPI::applicationDidFinishLaunching(oskit::Application* application,
                                                     const Value& launchOptions, const std::string& quickKey,
                                                     const std::string& quickCode, const std::string& gameid,
                                                     const std::string& chennleId) {
    // Observers come first, so an init notification sent during the channel's start is heard;
    // and only once, so a repeated "initSdk" does not hear every notification twice.
    if (m_observations.empty()) {
        // Each observer captures this and a member pointer, so every notification is routed to the
        // matching handler on this object.
        auto observe = [&](const char* name, void (StatisticsSDKAPI::*handler)(const Notification&)) {
            m_observations.push_back(center().observe(
                name, nullptr,
                [this, handler](const Notification& notification) { (this->*handler)(notification); }));
        };
        observe(ChannelSDKLoginNotification, &StatisticsSDKAPI::channelLoginResult);
        observe(ChannelSDKLogoutNotification, &StatisticsSDKAPI::channelLogoutResult);
        observe(ChannelSDKRechargeNotification, &StatisticsSDKAPI::channelRechargeResult);
        observe(ChannelSDKInitNotification, &StatisticsSDKAPI::channelInitResult);
    }
    if (m_channelState == ChannelState::Starting || m_channelState == ChannelState::Ready) {
        gameServiceLog(this, "initSdk again: the channel SDK is already started");
        return true;
    }
    m_appId = gameid;
    m_channelKey = chennleId;
    // Starting is set before start, so a channel init notification fired synchronously inside
    // start can set Ready or Failed without being overwritten. A Failed state lets a later call
    // start the channel again.
    m_channelState = ChannelState::Starting;
    channel().start(quickKey, quickCode, application, launchOptions);
    return true;
}

void StatisticsSDKAPI::channelInitResult(const Notification& notification) {
    // Any non-zero error leaves the state Failed, so initSdk may try again.
    if (notification.userInfo["error"].intValue() != 0) {
        m_channelState = ChannelState::Failed;
        gameServiceLog(this, "渠道初始化失败");
        return;
    }
    m_channelState = ChannelState::Ready;
    gameServiceLog(this, "初始化成功");
    // The channel type number is passed as decimal text: for example, 3 becomes "3".
    doInitWithAppId(m_appId, m_channelKey, std::to_string(channel().channelType()));
}

void StatisticsSDKAPI::doInitWithAppId(const std::string& appId, const std::string& chennleId,
                                       const std::string& channelType) {
    operatorServer().configure(Value(appId), Value(chennleId), Value(channelType), channel());
    oskit::net::ReachabilityMonitor& monitor = reachability();
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    // The callback goes through the weak self, so a report that arrives after this client is gone
    // does nothing.
    monitor.setStatusCallback([self](Status status) {
        if (auto client = self.lock(); client && *client) {
            (*client)->onNetworkStatus(status);
        }
    });
    monitor.startMonitoring();
}

void StatisticsSDKAPI::onNetworkStatus(Status status) {
    const char* kind = networkKindText(status);
    if (!kind) {
        return;
    }
    // Example: a WiFi report stores "WIFI", sends init once and stops monitoring. A not-reachable
    // report stores "无服务", sends init and keeps monitoring, so the next report sends again.
    operatorServer().save({{PreservationData::kNetMode, Value(kind)}});
    addQYAppId(m_appId, m_channelKey, kind);
    // While there is no network every report sends one more init request; the first report of a
    // usable network sends the last one.
    if (status != Status::NotReachable) {
        reachability().stopMonitoring();
    }
}

void StatisticsSDKAPI::addQYAppId(const std::string&, const std::string&, const std::string& osNetMode) {
    m_netMode = osNetMode;
    // A waiting timed retry is cancelled, so a network report or a player retry does not leave a
    // second request scheduled.
    if (m_initRetry) {
        loop().cancel(m_initRetry);
        m_initRetry = 0;
    }
    // The info member is the JSON text "{}" of an empty dictionary, not a nested object.
    Value body = Value::dictionary({{"info", convertToJsonData(Value(oskit::ValueDictionary{}))}});
    operatorServer().post(QYPath::kGameInit, body, whileAlive(&StatisticsSDKAPI::onInitReply),
                          whileAlive(&StatisticsSDKAPI::onInitFailed));
}

double StatisticsSDKAPI::initRetryDelay(int failures) {
    constexpr double kFirst = 1;
    constexpr double kLongest = 30;
    double delay = kFirst;
    // Trace: 1 failure gives 1 s, 2 give 2, 3 give 4 and 5 give 16. At 6 the delay doubles to 32,
    // which the min caps at 30. Zero or negative failures give 1.
    for (int i = 1; i < failures && delay < kLongest; ++i) {
        delay *= 2;
    }
    return std::min(delay, kLongest);
}

void StatisticsSDKAPI::onInitFailed(const std::string& reason) {
    gameServiceLog(this, "init fail-----" + reason);
    // Without a network the monitor sends the next request when the network comes.
    if (m_netMode == networkKindText(Status::NotReachable)) {
        return;
    }
    // Only requests with no usable reply count; onInitReply resets the count for a refusal or a
    // usable success.
    ++m_initFailures;
    const double delay = initRetryDelay(m_initFailures);
    gameServiceLog(this, "init retry in " + oskit::Value(delay).description() + " s");
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    // The timer clears m_initRetry before sending, so addQYAppId finds nothing to cancel, and
    // retryInit stays idle until a new failure schedules another retry.
    m_initRetry = loop().postDelayed(delay, [self] {
        if (auto client = self.lock(); client && *client) {
            (*client)->m_initRetry = 0;
            (*client)->addQYAppId((*client)->m_appId, (*client)->m_channelKey, (*client)->m_netMode);
        }
    });
    // Posted after the retry is scheduled. Example: the third failure in a row reports retryIn 4
    // and failures 3.
    post(ShellNotification::kInitFailCallBack,
         Value::dictionary({{"msg", reason}, {"retryIn", delay}, {"failures", m_initFailures}}));
}

void StatisticsSDKAPI::retryInit() {
    // With no retry waiting, nothing is sent.
    if (!m_initRetry) {
        return;
    }
    addQYAppId(m_appId, m_channelKey, m_netMode);
}

void StatisticsSDKAPI::onInitReply(const Value& reply) {
    if (!isOperatorSuccess(reply)) {
        // A refusal is an answer: the count resets, no retry is scheduled, and the game gets the
        // reply as initCallBack.
        m_initFailures = 0;
        gameServiceLog(this, "The operator's server refused the game's start: " + logSummary(reply["msg"]));
        post(ShellNotification::kInitCallBack, InitCallBackInfo::fromReply(reply));
        return;
    }
    std::string why;
    const std::optional<OperatorInitData> data = OperatorInitData::read(reply, &why);
    if (!data) {
        // A success the game cannot use is no answer: the player sees the server cannot be
        // reached, and the client asks again.
        onInitFailed(why);
        return;
    }
    m_initFailures = 0;
    gameServiceLog(this, "The operator's server knows the game (game id " + data->gameId.description() + ")");
    // Stored for the overlays' requests: only a text or a whole number is a game id.
    if ((data->gameId.isString() && !data->gameId.string().empty()) || data->gameId.isInteger()) {
        operatorServer().save({{PreservationData::kGameId, data->gameId}});
    }
    // Posted even when the game id was not stored.
    post(ShellNotification::kInitCallBack, InitCallBackInfo::fromReply(reply));
}

void StatisticsSDKAPI::sdkLogin() {
    // A non-zero result is only logged; the game hears nothing until a channel login notification
    // arrives.
    if (channel().login() != 0) {
        gameServiceLog(this, "登陆失败！");
    }
}

void StatisticsSDKAPI::channelLoginResult(const Notification& notification) {
    if (notification.userInfo["error"].intValue() != 0) {
        // The channel login failed or its server did not verify it: the game hears of it, so it
        // does not wait for a login that will not come.
        const Value& msg = notification.userInfo["msg"];
        gameServiceLog(this, "channel login failed: " + logSummary(msg));
        // The channel's own error becomes the code, and a msg that is not text is replaced by a
        // fixed failure text. The game thus sees the same keys as for a refused operator login.
        post(ShellNotification::kLoginCallBack,
             LoginCallBackInfo::fromReply(Value::dictionary(
                 {{"code", notification.userInfo["error"]}, {"msg", msg.isString() ? msg : Value("登录失败")}})));
        return;
    }
    Value uid = channel().currentUserId();
    gameServiceLog(this, "The channel SDK logged in " + uid.description() +
                             "; asking the operator's server for a token");
    // The channel user id, the notification's user token and the channel's customchl setting make
    // up the login request.
    doLoginWithData(ChannelLoginInfo::make(Value(m_channelKey), uid, notification.userInfo["user_token"],
                                           channel().configValue("customchl")));
}

void StatisticsSDKAPI::doLoginWithData(const Value& channelLoginInfo) {
    // Example: a login sends serial 1, then a logout bumps the counter to 2, so current() drops
    // the reply to serial 1.
    const std::uint64_t serial = ++m_loginSerial;
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    // The player may log out, or log in again, before the reply comes: the game then waits for
    // another account, and the old one's token must not be stored over it.
    auto current = [self, serial]() -> StatisticsSDKAPI* {
        auto client = self.lock();
        if (!client || !*client) {
            return nullptr;
        }
        if (!(*client)->isCurrentLogin(serial)) {
            gameServiceLog(*client, "channelLogin: the reply of an earlier login is dropped");
            return nullptr;
        }
        return *client;
    };
    operatorServer().post(
        QYPath::kChannelLogin, channelLoginInfo,
        [current](const Value& reply) {
            if (StatisticsSDKAPI* client = current()) {
                client->onLoginReply(reply);
            }
        },
        [current](const std::string& reason) {
            if (StatisticsSDKAPI* client = current()) {
                client->onLoginFailed(reason);
            }
        });
}

void StatisticsSDKAPI::onLoginFailed(const std::string& reason) {
    // No reply: the game hears a failed login, as it would of a refused one.
    gameServiceLog(this, "channelLogin fail-----" + reason);
    // The text code "501" is not "1", so LoginCallBackInfo::succeeded and isOperatorSuccess both
    // read this as a failed login.
    post(ShellNotification::kLoginCallBack, LoginCallBackInfo::fromReply(Value::dictionary(
                                                {{"code", kUnreachableCode}, {"msg", kUnreachableMessage}})));
}

void StatisticsSDKAPI::onLoginReply(const Value& reply) {
    if (!isOperatorSuccess(reply)) {
        gameServiceLog(this, "The operator's server refused the login: " + logSummary(reply["msg"]));
        post(ShellNotification::kLoginCallBack, LoginCallBackInfo::fromReply(reply));
        return;
    }
    std::string why;
    const std::optional<OperatorLoginData> data = OperatorLoginData::read(reply, &why);
    // A success without usable login data is treated like no reply, and the game hears the
    // unreachable code.
    if (!data) {
        onLoginFailed(why);
        return;
    }
    // Listeners run inside the post, before the token and uid are stored.
    post(ShellNotification::kLoginCallBack, LoginCallBackInfo::fromReply(reply));
    operatorServer().save({{PreservationData::kToken, PreservationData::loginText(data->token)},
                           {PreservationData::kUid, PreservationData::loginText(data->uid)}});
    gameServiceLog(this, "The operator's server logged in user " + logSummary(data->uid));
}

void StatisticsSDKAPI::sdkLoginOut() {
    // The result arrives later as a channel logout notification, which channelLogoutResult
    // handles.
    channel().logout();
}

void StatisticsSDKAPI::channelLogoutResult(const Notification&) {
    // Bumping the serial makes any login reply still on its way stale, so it is dropped instead of
    // storing a token after the logout.
    ++m_loginSerial;
    post(ShellNotification::kLogoutCallBack, LogoutCallBackInfo::make());
}
