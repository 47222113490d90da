// What the application hands to the channel SDK besides the account and payment calls: URLs and
// user activities from other apps, the orientation question and the life-cycle events.

#include "channel_sdk/ChannelSDK.h"
#include "oskit/foundation/Log.h"

bool ChannelSDK::openURL(const std::string& url, const std::string& sourceApplication,
                         oskit::Application* application, const oskit::Value& annotation) {
    if (m_adapter) {
        m_adapter->openURL(url, sourceApplication, application, annotation);
    }
    return true;
}

bool ChannelSDK::handleOpenURL(const std::string& url, oskit::Application* application) {
    if (m_adapter) {
        m_adapter->handleOpenURL(url, application);
    }
    return true;
}

bool ChannelSDK::openURL(const std::string& url, oskit::Application* application,
                         const oskit::Value& options) {
    if (m_adapter) {
        m_adapter->openURL(url, application, options);
    }
    return true;
}

bool ChannelSDK::continueUserActivity(oskit::Application* application, const oskit::Value& activity,
                                      const RestorationHandler& restorationHandler) {
    const oskit::Value type = activity["activityType"];
    noteApplicationEvent("continueUserActivity", application,
                         type.isString() ? type.string() : std::string());
    // Whoever waits on the handler learns at once that there is nothing to restore.
    if (restorationHandler) {
        restorationHandler(oskit::Value(oskit::ValueArray{}));
    }
    return true;
}

std::uint64_t ChannelSDK::supportedInterfaceOrientations(oskit::Application* application,
                                                         oskit::ui::Window* window) {
    // Without an adapter: both landscapes, the platform SDK's own default.
    return m_adapter ? m_adapter->supportedInterfaceOrientations(application, window) : 24;
}

void ChannelSDK::applicationWillResignActive(oskit::Application* application) {
    noteApplicationEvent("applicationWillResignActive", application);
}

void ChannelSDK::applicationDidEnterBackground(oskit::Application* application) {
    noteApplicationEvent("applicationDidEnterBackground", application);
}

void ChannelSDK::applicationWillEnterForeground(oskit::Application* application) {
    noteApplicationEvent("applicationWillEnterForeground", application);
}

void ChannelSDK::applicationDidBecomeActive(oskit::Application* application) {
    noteApplicationEvent("applicationDidBecomeActive", application);
}

void ChannelSDK::applicationWillTerminate(oskit::Application* application) {
    noteApplicationEvent("applicationWillTerminate", application);
}

void ChannelSDK::didRegisterForRemoteNotifications(oskit::Application* application,
                                                   const std::string& deviceToken) {
    noteApplicationEvent("didRegisterForRemoteNotifications", application, deviceToken);
}

void ChannelSDK::didFailToRegisterForRemoteNotifications(oskit::Application* application,
                                                         const std::string& error) {
    noteApplicationEvent("didFailToRegisterForRemoteNotifications", application, error);
}

void ChannelSDK::noteApplicationEvent(const char* name, oskit::Application* application, std::string detail) {
    // The detail may be a device token: its size goes to the log, never its bytes.
    oskit::nsLogDebug("%s%s (%zu bytes of detail)", kLogPrefix, name, detail.size());
    if (m_applicationEvents.size() >= kMaxApplicationEvents) {
        m_applicationEvents.pop_front();
    }
    m_applicationEvents.push_back(ApplicationEvent{name, application, std::move(detail)});
}
