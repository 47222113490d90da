#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channel_sdk/ChannelAdapterProtocol.h"
#include "channel_sdk/ChannelRecords.h"
#include "channel_sdk/ChannelSDKServer.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/Value.h"

namespace oskit {
class AlertPresenter;
}

// The channel SDK's notifications to the application (default centre, no object):
// init: "error" 0 started (else -1), "msg";
// login: "error" 0 for a login its server verified (else -1), "msg", "user_token", "userId";
// logout: "msg";
// recharge: "error" 0 paid, -400 the payment was not made (cancelled or failed in the payment
// window), -401 no payment could be started (the order was refused or not reached); "msg",
// "orderId" (the channel's order id), "cpOrderId" (the game's order id).
inline constexpr const char* ChannelSDKInitNotification = "ChannelSDKInitNotification";
inline constexpr const char* ChannelSDKLoginNotification = "ChannelSDKLoginNotification";
inline constexpr const char* ChannelSDKLogoutNotification = "ChannelSDKLogoutNotification";
inline constexpr const char* ChannelSDKRechargeNotification = "ChannelSDKRechargeNotification";

// The distribution channel's SDK, as this application sees it: started with the product key and
// code, it reads the channel configuration file, finds the platform's adapter by class name and
// drives it; it has the logins the adapter reports verified by the channel's server, opens the
// channel's order for each payment, and reports to the application with its own notifications.
// Everything runs on the main thread.
class ChannelSDK {
public:
    // The class name of the adapter it looks for in the registry.
    static constexpr const char* kAdapterClassName = "ChannelAdapter";
    // Keys of the start configuration.
    static constexpr const char* kProductKey = "productKey";
    static constexpr const char* kProductCode = "productCode";
    static constexpr const char* kLogPrefix = "[ChannelSDK] ";
    static constexpr std::int64_t kPaymentNotMade = -400;
    static constexpr std::int64_t kPaymentNotStarted = -401;

    // What a user-activity hand-back is answered with: the app's objects to restore.
    using RestorationHandler = std::function<void(const oskit::Value& restorableObjects)>;
    // An application event the channel took note of: the application delegate's name for it, the
    // application, and the detail that came with it (a device token, an error, an activity type).
    struct ApplicationEvent {
        std::string name;
        oskit::Application* application = nullptr;
        std::string detail;
    };
    static constexpr std::size_t kMaxApplicationEvents = 64;

    static ChannelSDK& shared();

    // Reads the configuration file, puts the start configuration's entries over it, creates the
    // adapter and starts it; the init notification follows. A second start keeps the adapter and its
    // observers and only reports the init result again. 0, or -1 when no adapter is registered.
    int start(const oskit::Value& configuration, oskit::Application* application = nullptr,
              const oskit::Value& launchOptions = {});
    bool isStarted() const { return m_adapter != nullptr; }
    // The integer value of the channel code (0 before start or without one).
    int channelType();
    // A value of the merged configuration ("customchl", ...); absent when there is none.
    oskit::Value configValue(const std::string& key) const;
    std::string channelName();

    // 0 when the login window was opened (or is open); -1 before start.
    int login();
    int logout();
    // The verified login's channel user id and name (absent before a verified login, and after logout).
    oskit::Value userId() const { return m_userId; }
    oskit::Value userName() const { return m_userName; }
    oskit::Value realNameInfo();

    void updateRole(const ChannelRoleInfo& role, bool created);
    // Opens the channel's order for the product and hands it to the adapter's payment; exactly one
    // recharge notification follows. 0, or -1 before start or for an amount that is not above zero.
    int pay(const ChannelProductInfo& product, const ChannelRoleInfo& role);

    // URL hand-backs from other apps (all answer true; the adapter decides).
    bool openURL(const std::string& url, const std::string& sourceApplication, oskit::Application* application,
                 const oskit::Value& annotation);
    bool handleOpenURL(const std::string& url, oskit::Application* application);
    bool openURL(const std::string& url, oskit::Application* application, const oskit::Value& options);
    // A user activity handed to the app: taken note of; the channel restores nothing of the app's, so
    // the handler is answered at once with no objects. True.
    bool continueUserActivity(oskit::Application* application, const oskit::Value& activity,
                              const RestorationHandler& restorationHandler);
    std::uint64_t supportedInterfaceOrientations(oskit::Application* application, oskit::ui::Window* window);
    // Life-cycle events and the remote-notification registration: the channel takes note of each
    // (the adapter has no part in them).
    void applicationWillResignActive(oskit::Application* application);
    void applicationDidEnterBackground(oskit::Application* application);
    void applicationWillEnterForeground(oskit::Application* application);
    void applicationDidBecomeActive(oskit::Application* application);
    void applicationWillTerminate(oskit::Application* application);
    void didRegisterForRemoteNotifications(oskit::Application* application, const std::string& deviceToken);
    void didFailToRegisterForRemoteNotifications(oskit::Application* application, const std::string& error);
    // The events taken note of, oldest first; the oldest go past kMaxApplicationEvents.
    const std::deque<ApplicationEvent>& applicationEvents() const { return m_applicationEvents; }

    // Where the operator's alerts go (default: the current application's presenter) and what their
    // one button does (default: the current application quits).
    void setAlertPresenter(oskit::AlertPresenter* presenter) { m_alerts = presenter; }
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }
    // Drops the adapter, the observers and every state (tests).
    void reset();

private:
    struct PendingOrder {
        std::string orderId;
        std::string cpOrderId;
        bool failureReported = false;
    };
    // Takes a new open order, making room when the list is full.
    void keepOpenOrder(PendingOrder order);

    void observeAdapter();
    void adapterInit(const oskit::Notification& notification);
    void adapterLogin(const oskit::Notification& notification);
    void adapterLogout(const oskit::Notification& notification);
    void adapterRecharge(const oskit::Notification& notification);
    void loginVerified(const ChannelSDKServer::Reply& reply, std::uint64_t attempt);
    void orderOpened(const ChannelSDKServer::Reply& reply, const ChannelProductInfo& product,
                     const ChannelRoleInfo& role);
    void postRecharge(std::int64_t error, const std::string& message, const std::string& orderId,
                      const std::string& cpOrderId);
    // Shows the operator's text with one button that ends the application.
    void showOperatorAlert(const std::string& text);
    std::string productKey() const;
    std::string productCode() const;
    void noteApplicationEvent(const char* name, oskit::Application* application, std::string detail = {});

    std::shared_ptr<ChannelAdapterProtocol> m_adapter;
    oskit::Value m_configuration;
    std::optional<oskit::Value> m_initResult;
    oskit::NotificationCenter::Observation m_initObservation;
    oskit::NotificationCenter::Observation m_loginObservation;
    oskit::NotificationCenter::Observation m_logoutObservation;
    oskit::NotificationCenter::Observation m_rechargeObservation;
    std::unique_ptr<ChannelSDKServer> m_server;
    oskit::Value m_userId;
    oskit::Value m_userName;
    // Counts logins the adapter reported; a verification answers only the latest.
    std::uint64_t m_loginAttempt = 0;
    // The logout the SDK itself asks for after a login its server refused: not the player's.
    bool m_quietLogout = false;
    // The orders handed to the adapter, oldest first: each result goes to the order it names, so a
    // payment started while another is open takes nothing from it (the adapter refuses or pays each
    // on its own). Orders already answered are the first to go when the list is full.
    static constexpr std::size_t kMaxOpenOrders = 32;
    std::vector<PendingOrder> m_openOrders;
    oskit::AlertPresenter* m_alerts = nullptr;
    std::function<void()> m_terminate;
    std::deque<ApplicationEvent> m_applicationEvents;
};
