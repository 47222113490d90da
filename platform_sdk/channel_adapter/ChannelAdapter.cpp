/*
 * Maps the channel SDK's adapter calls onto the DolvSDK front and keeps the results in two shared
 * singletons. ChannelAdapterState holds the configuration, the login identity and the user and
 * order data, and receives login changes. ChannelHelper holds the login-window flag and the
 * real-name status. Launch and payment results go out as notifications on the default center,
 * while login and logout go through loginStateChange. start has to run before channelCode, which
 * reads the configuration start stores. The URL and orientation calls pass straight through.
 */
#include "platform_sdk/channel_adapter/ChannelAdapter.h"

#include <memory>

#include "channel_sdk/ChannelAdapterRegistry.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "platform_sdk/channel_adapter/ChannelAdapterState.h"
#include "platform_sdk/core/ChannelConfiguration.h"
#include "platform_sdk/front/DolvSDK.h"

using oskit::Value;

namespace {

ChannelAdapterState& state() {
    return ChannelAdapterState::defaultCooperater();
}

ChannelHelper& helper() {
    return ChannelHelper::sharedInstance();
}

// Every adapter notification is posted with no sender object.
void post(const std::string& name, const Value& userInfo) {
    oskit::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

// A logout from either side: the login window is no longer the channel SDK's, the real-name status
// is unknown again, and the logout notice goes out.
void loggedOut() {
    // Clearing the flag lets the next login() open the window again.
    helper().hasShowLogin = false;
    helper().rzStatus = Value("0");
    state().isLogin = false;
    ChannelLoginNotifyInfo info = ChannelLoginNotifyInfo::info();
    // State 2 marks a logout in loginStateChange; a successful login sends 1.
    info.state = 2;
    state().loginStateChange(info);
}

}  // namespace

std::shared_ptr<ChannelAdapter> ChannelAdapter::sharedInstance() {
    // A function-local static, so the adapter is built once, on first use. The state singleton is
    // created first, so it exists before the adapter does.
    static const std::shared_ptr<ChannelAdapter> adapter = [] {
        ChannelAdapterState::defaultCooperater();
        return std::make_shared<ChannelAdapter>();
    }();
    return adapter;
}

void ChannelAdapter::registerClass() {
    // The factory returns the shared instance, so every lookup gets the same adapter.
    ChannelAdapterRegistry::shared().registerClass("ChannelAdapter", [] { return sharedInstance(); });
}

int ChannelAdapter::start(const Value& configuration, oskit::Application*, const Value&) {
    // Stored before the platform starts, because channelCode reads it from here.
    state().channelCfgDic = configuration;
    DolvSDK::didFinishLaunching();
    // The notice goes out at once, whatever the platform's server later answers.
    ChannelInitNotifyInfo info = ChannelInitNotifyInfo::info();
    info.state = 1;
    post(info.getNotifyName(), info.getNotifyDic());
    return 0;
}

Value ChannelAdapter::channelCode() {
    return ChannelConfiguration::channelCode(state().channelCfgDic);
}

int ChannelAdapter::login() {
    // A second call while the window is up still returns 0 but opens nothing. Only a success or a
    // user-centre logout clears the flag.
    if (helper().hasShowLogin) {
        return 0;  // the window is open for the channel SDK already
    }
    helper().hasShowLogin = true;
    DolvSDK::loadLoginViewResultSuccess(
        [](const std::string&, const std::string& userName, const std::string& sign, const std::string& rzStatus) {
            helper().hasShowLogin = false;
            helper().rzStatus = Value(rzStatus);
            ChannelLoginNotifyInfo info = ChannelLoginNotifyInfo::info();
            info.uid = userName;
            info.userNick = userName;
            info.sessionId = sign;
            info.state = 1;
            state().loginStateChange(info);
        },
        [](std::int64_t code, const std::string&) {
            // The window shows every other failure itself and stays open for another attempt
            // (or, for a due update, the update notice stays up).
            if (code == kUserCentreLogoutCode) {
                loggedOut();
            }
        });
    return 0;
}

int ChannelAdapter::logout() {
    // The platform logout is followed by the same local reset and notice that a user-centre logout
    // triggers.
    DolvSDK::LoginOut();
    loggedOut();
    return 0;
}

Value ChannelAdapter::userId() {
    return state().userId;
}

Value ChannelAdapter::userNick() {
    return state().userNick;
}

Value ChannelAdapter::sessionId() {
    return state().sessionId;
}

void ChannelAdapter::updateUserId(const Value& userId) {
    // Non-string or empty values are ignored, so the earlier id stays.
    if (userId.isString() && !userId.string().empty()) {
        state().userId = userId;
    }
}

void ChannelAdapter::updateUserNick(const Value& userNick) {
    if (userNick.isString() && !userNick.string().empty()) {
        state().userNick = userNick;
    }
}

namespace {
// Replaces rather than merges: the target is emptied first, so a non-dictionary source leaves an
// empty dictionary.
void replaceEntries(Value& target, const Value& source) {
    target = Value(oskit::ValueDictionary());
    if (source.isDictionary()) {
        for (const auto& [key, value] : source.dictionary()) {
            target.set(key, value);
        }
    }
}
}  // namespace

void ChannelAdapter::updateUserData(const Value& data) {
    replaceEntries(state().userDict, data);
}

void ChannelAdapter::updateOrderData(const Value& data) {
    replaceEntries(state().payDict, data);
}

Value ChannelAdapter::realNameInfo() {
    // Status 0 gives realName false and age -1, status 2 gives age 10, and any other non-zero
    // status gives age 20. realResumeGame is always true.
    const std::int32_t status = helper().rzStatus.intValue();
    const std::int64_t age = status == 0 ? -1 : status == 2 ? 10 : 20;
    return Value::dictionary({{"realName", status != 0}, {"age", age}, {"realResumeGame", true}, {"other", ""}});
}

std::string ChannelAdapter::roleReportText(int code) {
    // Codes other than 0, 1 and 2 are logged as the bare number.
    switch (code) {
    case 1:
        return "提交成功";
    case 0:
        return "服务连接失败";
    case 2:
        return "信息不全";
    default:
        return std::to_string(code);
    }
}

void ChannelAdapter::updateRole(const ChannelRoleInfo& role, bool) {
    // The sixth value sent is always an empty string. The created flag plays no part in the call.
    DolvSDK::SetUserInfoDataWithRoleId(Value(role.gameRoleID), Value(role.gameRoleName), Value(role.gameUserLevel),
                                       Value(role.serverId), Value(role.serverName), Value(""), [](int code) {
                                           oskit::nsLog("%s渠道上传角色信息：%s", ChannelConfiguration::kLogPrefix,
                                                        roleReportText(code).c_str());
                                       });
}

std::string ChannelAdapter::amountText(const Money& amount) {
    return amount.text();
}

int ChannelAdapter::buy(const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role) {
    // These are kept in the shared state for other readers, and the next buy overwrites them.
    state().orderId = orderId;
    state().productInfo = product;
    state().roleInfo = role;
    // Each result names the order it answers (kept here, not read back from the state, which the
    // next payment replaces), and a buy is answered once: the order's first result stands.
    auto reported = std::make_shared<bool>(false);
    // Both callbacks share this flag through the shared_ptr, so whichever runs first decides the
    // result. For example, a success followed by a failure posts state 1 only.
    const auto report = [orderId, cpOrderId = product.productOrderID, reported](std::int64_t resultState) {
        if (*reported) {
            oskit::nsLog("%sa further result of order \"%s\" is not reported", ChannelConfiguration::kLogPrefix,
                         orderId.c_str());
            return;
        }
        *reported = true;
        ChannelRechargeNotifyInfo info = ChannelRechargeNotifyInfo::info();
        info.channelOrderID = orderId;
        info.cpOrderID = cpOrderId;
        info.state = resultState;
        post(info.getNotifyName(), info.getNotifyDic());
    };
    // A success reports state 1 and a failure state 3. The failure's code and message are not
    // passed on.
    DolvSDK::loadToPayVCWithroleid(
        role.gameRoleID, amountText(product.amount), role.serverId, product.productName, product.productDesc, orderId,
        [report](const std::string&, const std::string&) { report(1); },
        [report](const std::string&, std::int64_t, const std::string&) { report(3); });
    // Returns 0 at once; the outcome arrives only through the recharge notification.
    return 0;
}

int ChannelAdapter::openURL(const std::string& url, const std::string& sourceApplication,
                            oskit::Application* application, const Value& annotation) {
    // The URL calls are forwarded unchanged and always return 0.
    DolvSDK::openURL(application, url, sourceApplication, annotation);
    return 0;
}

int ChannelAdapter::handleOpenURL(const std::string& url, oskit::Application* application) {
    DolvSDK::handleOpenURL(application, url);
    return 0;
}

int ChannelAdapter::openURL(const std::string& url, oskit::Application* application, const Value& options) {
    DolvSDK::openURL(application, url, options);
    return 0;
}

std::uint64_t ChannelAdapter::supportedInterfaceOrientations(oskit::Application* application,
                                                             oskit::ui::Window* window) {
    // The platform's answer is returned as it is.
    return DolvSDK::supportedInterfaceOrientationsForWindow(application, window);
}
