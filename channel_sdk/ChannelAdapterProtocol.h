#pragma once

#include <cstdint>
#include <string>

#include "channel_sdk/ChannelRecords.h"
#include "oskit/foundation/Value.h"

namespace oskit {
class Application;
namespace ui {
class Window;
}
}  // namespace oskit

// The adapter's notifications (default centre, no object), read by the channel SDK. Their userInfo
// carries "error" (0 for success) and "msg".
inline constexpr const char* ChannelAdapterInitNotification = "ChannelAdapterInitNotification";
inline constexpr const char* ChannelAdapterLoginNotification = "ChannelAdapterLoginNotification";
inline constexpr const char* ChannelAdapterLogoutNotification = "ChannelAdapterLogoutNotification";
inline constexpr const char* ChannelAdapterRechargeNotification = "ChannelAdapterRechargeNotification";

// What the channel SDK drives: the adapter of the platform that holds this channel's accounts and
// takes its payments. Every operation runs on the main thread and returns at once; results that
// need the player come later as the notifications above.
class ChannelAdapterProtocol {
public:
    virtual ~ChannelAdapterProtocol() = default;

    // 0; the init notification follows.
    virtual int start(const oskit::Value& configuration, oskit::Application* application,
                      const oskit::Value& launchOptions) = 0;
    // The channel code (decimal text), or absent.
    virtual oskit::Value channelCode() = 0;
    virtual std::string channelName() = 0;
    virtual std::string channelVersion() = 0;
    virtual std::string frameworkVersion() = 0;

    virtual int login() = 0;
    virtual int logout() = 0;
    virtual oskit::Value userId() = 0;
    virtual oskit::Value userNick() = 0;
    virtual oskit::Value sessionId() = 0;
    // Take a text of non-zero length; anything else is ignored.
    virtual void updateUserId(const oskit::Value& userId) = 0;
    virtual void updateUserNick(const oskit::Value& userNick) = 0;
    // Replace the kept user (order) data with the entries of a dictionary.
    virtual void updateUserData(const oskit::Value& data) = 0;
    virtual void updateOrderData(const oskit::Value& data) = 0;
    // {"realName": bool, "age": int, "realResumeGame": bool, "other": text}
    virtual oskit::Value realNameInfo() = 0;

    virtual void updateRole(const ChannelRoleInfo& role) = 0;
    virtual void updateRole(const ChannelRoleInfo& role, bool created) = 0;
    // 0; the recharge notification for `orderId` follows.
    virtual int buy(const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role) = 0;

    // URL hand-backs from other apps; 0.
    virtual int openURL(const std::string& url, const std::string& sourceApplication, oskit::Application* application,
                        const oskit::Value& annotation) = 0;
    virtual int handleOpenURL(const std::string& url, oskit::Application* application) = 0;
    virtual int openURL(const std::string& url, oskit::Application* application, const oskit::Value& options) = 0;
    // An orientation mask (bit 1 portrait, 2 upside down, 3 landscape left, 4 landscape right).
    virtual std::uint64_t supportedInterfaceOrientations(oskit::Application* application,
                                                         oskit::ui::Window* window) = 0;
};
