#pragma once

#include <functional>
#include <string>

#include "oskit/foundation/Value.h"

// What the application delegate asks of the game-service client: the account road, orders, role
// reports, the overlays and the application's life-cycle events, which the client hands on to the
// channel SDK. The app's own client is made by gameServiceClient(); tests put in a recorder.
class GameServiceClient {
public:
    virtual ~GameServiceClient() = default;

    // Starts the channel SDK with the product credentials and the launch options; the game id and
    // the channel key go to the game operator's server client.
    virtual void start(const std::string& productKey, const std::string& productCode, const std::string& gameId,
                       const std::string& channelKey, const oskit::Value& launchOptions) = 0;
    virtual void sdkLogin() = 0;
    // Sends the init request to the game operator's server again now (the player's retry after
    // "initFailCallBack").
    virtual void retryInit() {}
    virtual void sdkLoginOut() = 0;
    virtual void doCreateOrderNo(const oskit::Value& order) = 0;
    virtual void doRoleReport(const oskit::Value& role) = 0;
    virtual void doResourcePavilion() = 0;
    virtual void doDiscountGiftBag() = 0;

    // Life-cycle events, named after the application delegate's methods.
    enum class AppEvent {
        WillResignActive,
        DidEnterBackground,
        WillEnterForeground,
        DidBecomeActive,
        WillTerminate,
    };
    virtual void applicationEvent(AppEvent event) = 0;
    // Supported interface orientations for the window (a mask); the delegate does not use it.
    virtual int supportedInterfaceOrientations() = 0;
    // A URL handed back to the app (the platform SDK's pay and quick-login hand-backs).
    virtual bool openURL(const std::string& url) = 0;
    // The remote-notification registration's result: the device token, or the platform's error.
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) = 0;
    virtual void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) = 0;
    // A user activity handed to the app, with the handler that takes the objects it restores
    // (both passed on unchanged).
    using RestorationHandler = std::function<void(const oskit::Value& restorableObjects)>;
    virtual bool continueUserActivity(const oskit::Value& activity,
                                      const RestorationHandler& restorationHandler) = 0;
};

// The process's client: the one installed by setGameServiceClient, else the built-in one over the
// game-service client's shared instance.
GameServiceClient& gameServiceClient();
// Installs `client` (not owned; null restores the built-in one).
void setGameServiceClient(GameServiceClient* client);

inline const char* appEventName(GameServiceClient::AppEvent event) {
    switch (event) {
        case GameServiceClient::AppEvent::WillResignActive:
            return "applicationWillResignActive";
        case GameServiceClient::AppEvent::DidEnterBackground:
            return "applicationDidEnterBackground";
        case GameServiceClient::AppEvent::WillEnterForeground:
            return "applicationWillEnterForeground";
        case GameServiceClient::AppEvent::DidBecomeActive:
            return "applicationDidBecomeActive";
        case GameServiceClient::AppEvent::WillTerminate:
            return "applicationWillTerminate";
    }
    return "";
}
