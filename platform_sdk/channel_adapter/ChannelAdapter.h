#pragma once

#include <memory>
#include <string>

#include "channel_sdk/ChannelAdapterProtocol.h"

// What the channel SDK drives on this channel: each operation mapped onto the platform SDK's
// front. It keeps the login window open once for the channel SDK, passes on only the user-centre
// logout of the login failures, answers the real-name query from the platform's status, and
// reports through the adapter notifications. One per process.
class ChannelAdapter final : public ChannelAdapterProtocol {
public:
    static constexpr const char* kChannelName = "Vornal_iOS";
    static constexpr const char* kChannelVersion = "3.2";
    static constexpr const char* kFrameworkVersion = "v1";
    // The login window's code for a logout in the platform's user centre.
    static constexpr std::int64_t kUserCentreLogoutCode = -9;

    static std::shared_ptr<ChannelAdapter> sharedInstance();
    // Makes the adapter known to the channel SDK under its class name ("ChannelAdapter").
    static void registerClass();

    int start(const oskit::Value& configuration, oskit::Application* application,
              const oskit::Value& launchOptions) override;
    oskit::Value channelCode() override;
    std::string channelName() override { return kChannelName; }
    std::string channelVersion() override { return kChannelVersion; }
    std::string frameworkVersion() override { return kFrameworkVersion; }

    int login() override;
    int logout() override;
    oskit::Value userId() override;
    oskit::Value userNick() override;
    oskit::Value sessionId() override;
    void updateUserId(const oskit::Value& userId) override;
    void updateUserNick(const oskit::Value& userNick) override;
    void updateUserData(const oskit::Value& data) override;
    void updateOrderData(const oskit::Value& data) override;
    oskit::Value realNameInfo() override;

    void updateRole(const ChannelRoleInfo& role) override { updateRole(role, false); }
    void updateRole(const ChannelRoleInfo& role, bool created) override;
    int buy(const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role) override;

    int openURL(const std::string& url, const std::string& sourceApplication, oskit::Application* application,
                const oskit::Value& annotation) override;
    int handleOpenURL(const std::string& url, oskit::Application* application) override;
    int openURL(const std::string& url, oskit::Application* application, const oskit::Value& options) override;
    std::uint64_t supportedInterfaceOrientations(oskit::Application* application, oskit::ui::Window* window) override;

    // The text logged for a role report's result code.
    static std::string roleReportText(int code);
    // The payment centre's amount text of a product amount: yuan with two fraction digits, exact.
    static std::string amountText(const Money& amount);
};
