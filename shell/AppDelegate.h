#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/Value.h"
#include "shell/GameServiceClient.h"

namespace oskit {
class Application;
namespace ui {
class Label;
}
}  // namespace oskit

namespace tavix {
class TavixNativeIOS;
}

class ViewController;

namespace oskit::ui {
class AlertController;
}

// The application's delegate: at launch it creates the runtime front, puts the game's view on
// screen under the root ViewController, registers the game's bridge handlers and starts the game
// from the start page (at once, or at the first reachable network status). Life-cycle events and
// URL openings go to the game-service client; going to the background pauses the runtime and
// coming back resumes it. Main thread only.
class AppDelegate {
public:
    AppDelegate();
    // Destroys the front.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch sequence; false when the front refuses the root controller (nothing is started).
    bool didFinishLaunchingWithOptions(oskit::Value launchOptions = {});

    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    // Portrait, upside down and both landscapes (30), whatever the game-service client answers.
    int supportedInterfaceOrientationsForWindow();
    // Hands the URL to the game-service client; always true.
    bool openURL(const std::string& url);
    // The remote-notification registration's result, handed to the game-service client (nothing
    // on this desktop delivers one; the platform's calls end here).
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
    // Hands the activity and its restoration handler to the game-service client; always true.
    bool continueUserActivity(const oskit::Value& activity,
                              const GameServiceClient::RestorationHandler& restorationHandler);

    // Maps the application's notifications onto the calls above: losing focus resigns and enters
    // the background, getting it back enters the foreground and becomes active, closing the window
    // terminates; the application's URL entry becomes openURL. The observers go with the delegate.
    void observe(oskit::Application& app);

    // A runtime option the launch gives the front (the host's, e.g. "caFile").
    void setRuntimeOption(const std::string& key, const std::string& value) { m_runtimeOptions[key] = value; }

    // Registers the bridge handlers on the front (done by the launch).
    void setExternalInterfaces();

    tavix::TavixNativeIOS* native() const { return m_native.get(); }
    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    const std::string& loginCon() const { return m_loginCon; }
    bool isTavixOk() const { return m_isTavixOk; }
    bool needToCallTavixLogin() const { return m_needToCallTavixLogin; }

    // The bridge names, in the order they are registered.
    static const std::vector<std::string>& externalInterfaceNames();
    // 30: portrait, portrait upside down, landscape left and landscape right.
    static constexpr int kAllOrientations = 30;

private:
    void startGameNowOrWhenReachable();
    void handleExternalInterface(const std::string& name, const std::string& value);
    void initSdk();
    void initCallBack(const oskit::Notification& notification);
    // The game's server gave no reply to the init request: an alert says so, with a retry; the
    // client tries again by itself too, and a reply takes the alert away.
    void initFailCallBack(const oskit::Notification& notification);
    void loginCallBack(const oskit::Notification& notification);
    void logoutCallBack(const oskit::Notification& notification);
    // The channel SDK's login window, or the direct login view when the settings ask for it.
    void openLogin();
    void pay(const std::string& value);
    void orderCallBack(const oskit::Notification& notification);
    // Sends an order's result to the game ("creatOrderCallBack") and tells the player about an
    // order that failed before the payment centre could.
    void sendOrderResult(const oskit::Value& result);
    // A toast over the game about an order, unless one is still showing.
    void showOrderMessage(const std::string& text);
    void reportRole(const std::string& value);
    void exitGame();
    void sendToGame(const std::string& name, const std::string& value);

    oskit::Value m_launchOptions;
    std::map<std::string, std::string> m_runtimeOptions;
    std::unique_ptr<tavix::TavixNativeIOS> m_native;
    std::shared_ptr<ViewController> m_rootViewController;
    // Lets blocks posted to the main queue see that the delegate has gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    oskit::Value m_enableActivity;
    oskit::Value m_enableSource;
    std::string m_loginCon;
    bool m_isTavixOk = false;
    bool m_needToCallTavixLogin = false;
    bool m_inBackground = false;
    std::vector<oskit::NotificationCenter::Observation> m_observations;
    std::shared_ptr<oskit::ui::AlertController> m_unreachableAlert;
    std::optional<oskit::NotificationCenter::Observation> m_orderObservation;
    std::weak_ptr<oskit::ui::Label> m_orderToast;
    std::vector<unsigned long long> m_appObservers;
    oskit::Application* m_observedApp = nullptr;
};
