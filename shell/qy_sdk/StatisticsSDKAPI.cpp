#include "shell/qy_sdk/StatisticsSDKAPI.h"

#include <mutex>

#include "channel_sdk/ChannelSDK.h"
#include "oskit/foundation/UserDefaults.h"
#include "platform_sdk/core/LogDescription.h"
#include "shell/qy_sdk/ChannelLoginInfo.h"
#include "shell/qy_sdk/GameServiceLog.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/QYPaths.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/timer.h"

using oskit::Notification;
using oskit::Value;
using Status = oskit::net::ReachabilityMonitor::Status;

namespace {

StatisticsSDKAPI* g_sharedClient = nullptr;

}  // namespace

StatisticsSDKAPI::StatisticsSDKAPI() : StatisticsSDKAPI(Environment{}) {}

StatisticsSDKAPI::StatisticsSDKAPI(Environment environment)
    : m_environment(environment), m_self(std::make_shared<StatisticsSDKAPI*>(this)) {}

StatisticsSDKAPI::~StatisticsSDKAPI() {
    *m_self = nullptr;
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

oskit::NotificationCenter& StatisticsSDKAPI::center() {
    return m_environment.center ? *m_environment.center : oskit::NotificationCenter::defaultCenter();
}

void StatisticsSDKAPI::post(const char* name, Value userInfo) {
    center().post(name, nullptr, std::move(userInfo));
}

std::string StatisticsSDKAPI::convertToJsonData(const Value& dictionary) {
    std::optional<std::string> json = QYNetWorkManager::convertToJsonData(dictionary);
    if (!json) {
        gameServiceLog(nullptr, "convertToJsonData: the value cannot be written as JSON");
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
    return nullptr;
}

bool StatisticsSDKAPI::applicationDidFinishLaunching(oskit::Application* application,
                                                     const Value& launchOptions, const std::string& quickKey,
                                                     const std::string& quickCode, const std::string& gameid,
                                                     const std::string& chennleId) {
    // Observers come first, so an init notification sent during the channel's start is heard;
    // and only once, so a repeated "initSdk" does not hear every notification twice.
    if (m_observations.empty()) {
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
    m_channelState = ChannelState::Starting;
    channel().start(quickKey, quickCode, application, launchOptions);
    return true;
}

void StatisticsSDKAPI::channelInitResult(const Notification& notification) {
    gameServiceLog(this, "init result:" + LogDescription::descriptionWithLocale(notification.userInfo));
    if (notification.userInfo["error"].intValue() != 0) {
        m_channelState = ChannelState::Failed;
        gameServiceLog(this, "渠道初始化失败");
        return;
    }
    m_channelState = ChannelState::Ready;
    gameServiceLog(this, "初始化成功");
    doInitWithAppId(m_appId, m_channelKey, std::to_string(channel().channelType()));
}

void StatisticsSDKAPI::doInitWithAppId(const std::string& appId, const std::string& chennleId,
                                       const std::string& channelType) {
    operatorServer().configure(Value(appId), Value(chennleId), Value(channelType), channel());
    oskit::net::ReachabilityMonitor& monitor = reachability();
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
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
    operatorServer().save(Value(kind), PreservationData::kNetMode);
    addQYAppId(m_appId, m_channelKey, kind);
    // While there is no network every report sends one more init request; the first report of a
    // usable network sends the last one.
    if (status != Status::NotReachable) {
        reachability().stopMonitoring();
    }
}

void StatisticsSDKAPI::addQYAppId(const std::string&, const std::string&, const std::string&) {
    Value body = Value::dictionary({{"info", convertToJsonData(Value(oskit::ValueDictionary{}))}});
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    operatorServer().post(QYPath::kGameInit, body, [self](const Value& reply) {
        if (auto client = self.lock(); client && *client) {
            (*client)->onInitReply(reply);
        }
    });
}

void StatisticsSDKAPI::onInitReply(const Value& reply) {
    gameServiceLog(this, "respontobject ===" + LogDescription::descriptionWithLocale(reply));
    if (isOperatorSuccess(reply)) {
        gameServiceLog(this, "init suss-----" + reply["msg"].description());
        operatorServer().save(reply["data"]["gameid"], PreservationData::kGameId);
    } else {
        gameServiceLog(this, "init fail-----" + reply["msg"].description());
    }
    post(ShellNotification::kInitCallBack, InitCallBackInfo::fromReply(reply));
}

void StatisticsSDKAPI::sdkLogin() {
    if (channel().login() != 0) {
        gameServiceLog(this, "登陆失败！");
    }
}

void StatisticsSDKAPI::channelLoginResult(const Notification& notification) {
    if (notification.userInfo["error"].intValue() != 0) {
        return;
    }
    Value uid = channel().currentUserId();
    gameServiceLog(this, "chaaaa--" + uid.description());
    doLoginWithData(ChannelLoginInfo::make(Value(m_channelKey), uid, notification.userInfo["user_token"],
                                           channel().configValue("customchl")));
}

void StatisticsSDKAPI::doLoginWithData(const Value& channelLoginInfo) {
    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    operatorServer().post(QYPath::kChannelLogin, channelLoginInfo, [self](const Value& reply) {
        if (auto client = self.lock(); client && *client) {
            (*client)->onLoginReply(reply);
        }
    });
}

void StatisticsSDKAPI::onLoginReply(const Value& reply) {
    gameServiceLog(this, LogDescription::descriptionWithLocale(reply));
    // Listeners run inside the post, before the token and uid are stored.
    post(ShellNotification::kLoginCallBack, LoginCallBackInfo::fromReply(reply));
    if (!isOperatorSuccess(reply)) {
        return;
    }
    // A value the reply lacks is removed, never stored as the text "(null)".
    auto text = [](const Value& value) { return value.isAbsent() ? Value() : Value(value.description()); };
    const Value& data = reply["data"];
    operatorServer().save(text(data["token"]), PreservationData::kToken);
    operatorServer().save(text(data["uid"]), PreservationData::kUid);
    gameServiceLog(this, "saveuid ===" + data["uid"].description());
}

void StatisticsSDKAPI::sdkLoginOut() {
    channel().logout();
}

void StatisticsSDKAPI::channelLogoutResult(const Notification&) {
    post(ShellNotification::kLogoutCallBack, LogoutCallBackInfo::make());
}
