// The application delegate's side of the game's bridge: the handlers of the game's messages, the
// account notifications it observes and the messages it sends back to the game.

#include "oskit/app/Application.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/ValueJson.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/LogSummary.h"
#include "runtime/host/TavixNativeIOS.h"
#include "runtime/services/network/DownloadResultJson.h"
#include "shell/AppDelegate.h"
#include "shell/GameServiceClient.h"
#include "shell/Login.h"
#include "shell/ShellRecords.h"
#include "shell/ShellSettings.h"
#include "shell/ViewController.h"
#include "shell/qy_sdk/ShellNotifications.h"

namespace {

constexpr const char* kSendToJSPrefix = "Native get message: ";

}  // namespace

const std::vector<std::string>& AppDelegate::externalInterfaceNames() {
    static const std::vector<std::string> names = {
        "sendToNative", "@onState", "@onError", "@onJSError",      "tavixIsReady",    "initSdk",
        "repeatLogin",  "exitGame", "pay",      "turntableGift", "sponsorshipGift", "reportRole",
    };
    return names;
}

void AppDelegate::setExternalInterfaces() {
    if (!m_native) {
        return;
    }
    for (const std::string& name : externalInterfaceNames()) {
        m_native->setExternalInterface(
            name, [this, name](const std::string& value) { handleExternalInterface(name, value); });
    }
    // Order results reach the game from the first "pay" on, "initSdk" or not.
    if (!m_orderObservation) {
        m_orderObservation.emplace(oskit::NotificationCenter::defaultCenter().observe(
            ShellNotification::kCreatOrderCallBack, nullptr,
            [this](const oskit::Notification& note) { orderCallBack(note); }));
    }
}

void AppDelegate::handleExternalInterface(const std::string& name, const std::string& value) {
    GameServiceClient& client = gameServiceClient();
    if (name == "sendToNative") {
        sendToGame("sendToJS", kSendToJSPrefix + value);
    } else if (name == "@onState" || name == "@onError" || name == "@onJSError") {
        // A failed download's text names its URL, whose query may hold the game's tokens.
        oskit::nsLog("Get %s: %s", name.c_str(), tavix::downloadResultForLog(value).c_str());
    } else if (name == "tavixIsReady") {
        oskit::nsLog("tavixIsReady: %s", value.c_str());
        m_isTavixOk = true;
        // The held login goes out once; a later readiness report does not repeat it.
        if (m_needToCallTavixLogin) {
            m_needToCallTavixLogin = false;
            sendToGame("goToLogin", m_loginCon);
        }
    } else if (name == "initSdk") {
        oskit::nsLog("initSdk: %s", value.c_str());
        initSdk();
    } else if (name == "repeatLogin") {
        client.sdkLoginOut();
    } else if (name == "exitGame") {
        exitGame();
    } else if (name == "pay") {
        pay(value);
    } else if (name == "turntableGift") {
        client.doResourcePavilion();
    } else if (name == "sponsorshipGift") {
        client.doDiscountGiftBag();
    } else if (name == "reportRole") {
        reportRole(value);
    }
}

void AppDelegate::initSdk() {
    const ShellSettings& settings = ShellSettings::shared();
    gameServiceClient().start(settings.productKey, settings.productCode, settings.gameId, settings.channelKey,
                                m_launchOptions);
    // A repeated "initSdk" starts the client again but does not subscribe twice: each result
    // reaches the delegate once.
    if (!m_observations.empty()) {
        return;
    }
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    m_observations.push_back(center.observe(
        ShellNotification::kInitCallBack, nullptr, [this](const oskit::Notification& note) { initCallBack(note); }));
    m_observations.push_back(center.observe(
        ShellNotification::kLoginCallBack, nullptr, [this](const oskit::Notification& note) { loginCallBack(note); }));
    m_observations.push_back(center.observe(
        ShellNotification::kLogoutCallBack, nullptr, [this](const oskit::Notification& note) { logoutCallBack(note); }));
    m_observations.push_back(center.observe(ShellNotification::kInitFailCallBack, nullptr,
                                            [this](const oskit::Notification& note) { initFailCallBack(note); }));
}

void AppDelegate::initFailCallBack(const oskit::Notification& notification) {
    oskit::nsLog("AppDelegate: the game's server cannot be reached (%s); retrying in %s s",
                 notification.userInfo["msg"].description().c_str(),
                 notification.userInfo["retryIn"].description().c_str());
    if (m_unreachableAlert && m_unreachableAlert->presentingViewController()) {
        return;
    }
    oskit::ui::ViewController* top = m_rootViewController.get();
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    if (!top) {
        return;
    }
    auto alert = std::make_shared<oskit::ui::AlertController>("无法连接服务器", "请检查网络连接，稍后将自动重试");
    alert->addAction({"重试", oskit::ui::AlertActionStyle::Default,
                      [](const oskit::ui::AlertAction&) { gameServiceClient().retryInit(); }});
    if (top->present(alert, false)) {
        m_unreachableAlert = std::move(alert);
        oskit::nsLog("AppDelegate: showing \"无法连接服务器\" with a retry");
    }
}

void AppDelegate::initCallBack(const oskit::Notification& notification) {
    if (m_unreachableAlert) {
        if (m_unreachableAlert->presentingViewController()) {
            m_unreachableAlert->dismiss(false);
        }
        m_unreachableAlert.reset();
    }
    const oskit::Value& data = notification.userInfo["data"];
    m_enableActivity = data.isDictionary() ? data["enable_activity"] : oskit::Value();
    m_enableSource = data.isDictionary() ? data["enable_source"] : oskit::Value();
    openLogin();
}

void AppDelegate::openLogin() {
    if (!ShellSettings::shared().directLogin) {
        gameServiceClient().sdkLogin();
        return;
    }
    if (m_rootViewController && !m_rootViewController->presentedViewController()) {
        auto login = std::make_shared<Login>();
        login->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverFullScreen);
        m_rootViewController->present(login, false);
    }
}

void AppDelegate::loginCallBack(const oskit::Notification& notification) {
    m_loginCon = ShellRecords::makeLoginMessage(notification.userInfo, m_enableActivity, m_enableSource);
    oskit::nsLog("Logged in: goToLogin %s", ShellRecords::maskedLoginMessage(m_loginCon).c_str());
    if (m_isTavixOk) {
        sendToGame("goToLogin", m_loginCon);
    } else {
        m_needToCallTavixLogin = true;
    }
}

void AppDelegate::logoutCallBack(const oskit::Notification&) {
    // A login still held for the game's readiness is the account the player just left.
    m_needToCallTavixLogin = false;
    sendToGame("reloadWin", "");
    openLogin();
}

void AppDelegate::orderCallBack(const oskit::Notification& notification) {
    const oskit::Value& result = notification.userInfo;
    // Only results that name a game order are the game's; an overlay's own payment is not.
    if (!result["cp_orderid"].isAbsent()) {
        sendOrderResult(result);
        return;
    }
    // An overlay closes when it hands its order to the payment: an open one (shown again) tells
    // the result itself, a closed one cannot, so the app says the payment went through.
    const bool paid = !result["code"].isAbsent() && result["code"].intValue() == 0;
    const bool overlayShown = m_rootViewController && m_rootViewController->presentedViewController();
    if (paid && !overlayShown) {
        oskit::nsLog("Overlay payment: %s paid", result["cpOrderID"].description().c_str());
        showOrderMessage(OrderCallBackInfo::kOverlayPaid);
    }
}

void AppDelegate::showOrderMessage(const std::string& text) {
    if (!m_native || !m_native->window()) {
        return;
    }
    // One message at a time: a burst of results shows one, not a pile.
    if (std::shared_ptr<oskit::ui::Label> shown = m_orderToast.lock(); shown && shown->superview()) {
        return;
    }
    m_orderToast = oskit::ui::Toast::show(*m_native->window(), text);
}

void AppDelegate::sendOrderResult(const oskit::Value& result) {
    const std::string message = ShellRecords::makeOrderResultMessage(result);
    oskit::nsLog("Order result: creatOrderCallBack %s", message.c_str());
    sendToGame("creatOrderCallBack", message);
    // An order that never reached the payment centre has not told the player anything yet.
    const bool paymentShown = !result["orderID"].isAbsent() && !result["orderID"].description().empty();
    if (result["code"].intValue() == 0 || paymentShown) {
        return;
    }
    showOrderMessage(result["msg"].isString() && !result["msg"].string().empty()
                         ? result["msg"].string()
                         : std::string(OrderCallBackInfo::kRequestFailed));
}

void AppDelegate::pay(const std::string& value) {
    std::string error;
    std::optional<oskit::Value> order = ShellRecords::makeOrderRequest(value, &error);
    if (!order) {
        oskit::nsLog("pay: refused, %s", error.c_str());
        // The game still hears how its order ended: once, as a failure.
        std::optional<oskit::Value> game = oskit::valueFromJson(value);
        const oskit::Value cpOrderid = game && game->isDictionary() ? (*game)["cp_orderid"] : oskit::Value();
        sendOrderResult(OrderCallBackInfo::failed(cpOrderid.isAbsent() ? oskit::Value("") : cpOrderid,
                                                  OrderCallBackInfo::kBadOrder));
        return;
    }
    if (std::optional<oskit::Value> game = oskit::valueFromJson(value)) {
        oskit::nsLog("pay: game_orderid %s", logSummary((*game)["game_orderid"]).c_str());
    }
    gameServiceClient().doCreateOrderNo(*order);
}

void AppDelegate::reportRole(const std::string& value) {
    std::string error;
    std::optional<oskit::Value> role = ShellRecords::makeRoleReport(value, &error);
    if (!role) {
        oskit::nsLog("reportRole: refused, %s", error.c_str());
        return;
    }
    gameServiceClient().doRoleReport(*role);
}

void AppDelegate::exitGame() {
    // Suspending sends the application to the background, whose events pause the runtime; the
    // process stays.
    if (oskit::Application* app = oskit::Application::current(); app && app == m_observedApp) {
        app->setActive(false);
        return;
    }
    if (!m_inBackground) {
        m_inBackground = true;
        applicationWillResignActive();
        applicationDidEnterBackground();
    }
}

void AppDelegate::sendToGame(const std::string& name, const std::string& value) {
    if (m_native) {
        m_native->callExternalInterface(name, value);
    }
}
