/*
 * Supplies the process's game-service client and the built-in one behind it. AppClient forwards
 * the account calls, orders and role reports to the StatisticsSDKAPI shared instance, and the two
 * overlays to OverlayPresenter. The life-cycle events, the orientation question, URL hand-backs,
 * remote-notification results and user activities go to the ChannelSDK shared instance, with the
 * current application wherever the call takes one. gameServiceClient() returns the installed
 * client while one is set and the built-in one otherwise, so a test can swap clients at any time
 * with setGameServiceClient.
 */
#include "shell/GameServiceClient.h"

#include "channel_sdk/ChannelSDK.h"
#include "oskit/app/Application.h"
#include "oskit/ui/Window.h"
#include "shell/qy_sdk/OverlayPresenter.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"

namespace {

// The app's client: the game-service client's shared instance; the overlays through their
// presenter; the life-cycle events, orientation questions and URL hand-backs go on to the channel
// SDK.
class AppClient final : public GameServiceClient {
public:
    void start(const std::string& productKey, const std::string& productCode, const std::string& gameId,
               const std::string& channelKey, const oskit::Value& launchOptions) override {
        // The current application and the launch options go along with the four credential texts,
        // unchanged.
        StatisticsSDKAPI::sharedInstance().applicationDidFinishLaunching(oskit::Application::current(), launchOptions,
                                                                         productKey, productCode, gameId, channelKey);
    }
    void sdkLogin() override { StatisticsSDKAPI::sharedInstance().sdkLogin(); }
    void retryInit() override { StatisticsSDKAPI::sharedInstance().retryInit(); }
    void sdkLoginOut() override { StatisticsSDKAPI::sharedInstance().sdkLoginOut(); }
    void doCreateOrderNo(const oskit::Value& order) override { StatisticsSDKAPI::sharedInstance().doCreateOrderNo(order); }
    void doRoleReport(const oskit::Value& role) override { StatisticsSDKAPI::sharedInstance().doRoleReport(role); }
    void doResourcePavilion() override { OverlayPresenter::doResourcePavilion(); }
    void doDiscountGiftBag() override { OverlayPresenter::doDiscountGiftBag(); }
    // Each of the five events maps to exactly one ChannelSDK call of the same name, made with the
    // current application; nothing else is done with the event.
    void applicationEvent(AppEvent event) override {
        ChannelSDK& channel = ChannelSDK::shared();
        oskit::Application* app = oskit::Application::current();
        switch (event) {
            case AppEvent::WillResignActive:
                channel.applicationWillResignActive(app);
                break;
            case AppEvent::DidEnterBackground:
                channel.applicationDidEnterBackground(app);
                break;
            case AppEvent::WillEnterForeground:
                channel.applicationWillEnterForeground(app);
                break;
            case AppEvent::DidBecomeActive:
                channel.applicationDidBecomeActive(app);
                break;
            case AppEvent::WillTerminate:
                channel.applicationWillTerminate(app);
                break;
        }
    }
    // Channels 711 and 39 decide the orientations themselves; the others are asked and get all four.
    int supportedInterfaceOrientations() override {
        ChannelSDK& channel = ChannelSDK::shared();
        // The channel is asked on every call, even for channel types whose answer is then dropped.
        const std::uint64_t answer =
            channel.supportedInterfaceOrientations(oskit::Application::current(), oskit::ui::Window::keyWindow());
        const int type = channel.channelType();
        // For example, channel type 39 gets the channel's own mask back, while type 5 gets
        // kAllOrientations whatever the channel said.
        return type == 711 || type == 39 ? static_cast<int>(answer) : kAllOrientations;
    }
    // The channel's own answers to hand-backs are not read.
    bool openURL(const std::string& url) override {
        ChannelSDK::shared().handleOpenURL(url, oskit::Application::current());
        return true;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) override {
        ChannelSDK::shared().didRegisterForRemoteNotifications(oskit::Application::current(), deviceToken);
    }
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) override {
        ChannelSDK::shared().didFailToRegisterForRemoteNotifications(oskit::Application::current(), error);
    }
    bool continueUserActivity(const oskit::Value& activity,
                              const RestorationHandler& restorationHandler) override {
        ChannelSDK::shared().continueUserActivity(oskit::Application::current(), activity,
                                                  restorationHandler);
        // Reported as handled whatever the channel does with the activity or its restoration
        // handler.
        return true;
    }

private:
    static constexpr int kAllOrientations = 30;
};

// Not owned: the installed client must outlive its installation, and null means the built-in one
// is used.
GameServiceClient* g_installed = nullptr;

}  // namespace

GameServiceClient& gameServiceClient() {
    // Built on the first call even while another client is installed, and kept for the rest of the
    // process.
    static AppClient app;
    return g_installed ? *g_installed : app;
}

void setGameServiceClient(GameServiceClient* client) {
    g_installed = client;
}
