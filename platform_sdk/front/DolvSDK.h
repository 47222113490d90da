#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "oskit/foundation/Value.h"

namespace oskit {
class Application;
namespace ui {
class Window;
}
}  // namespace oskit

// The platform SDK's one entry for the code around it (the channel adapter): it starts the SDK,
// opens the login window and the payment centre, logs out, reports the player's role, takes the
// URLs other applications hand back, and answers the supported orientations. It keeps no state;
// everything runs on the main thread and results travel in the blocks.
class DolvSDK {
public:
    // (login time, user name, sign, real-name status), as the login window hands them over.
    using LoginSuccess = std::function<void(const std::string& loginTime, const std::string& userName,
                                            const std::string& sign, const std::string& rzStatus)>;
    using LoginFailure = std::function<void(std::int64_t code, const std::string& message)>;
    using PaySuccess = std::function<void(const std::string& message, const std::string& money)>;
    using PayFailure = std::function<void(const std::string& message, std::int64_t code, const std::string& money)>;
    // 1 accepted by the server, 0 not accepted or no connection, 2 information incomplete.
    using RoleBlock = std::function<void(int result)>;

    // The login window's entry: its success block, and its failure block (message, code text).
    using LoginWindowFailure = std::function<void(const std::string& message, const std::string& code)>;
    using LoginWindow = std::function<void(LoginSuccess success, LoginWindowFailure failure)>;

    static constexpr std::int64_t kUpdateRequiredCode = -10;
    static constexpr const char* kUpdateRequiredMessage = "SDK需要更新";
    static constexpr const char* kQuickLoginHost = "DVX_QUICK";
    static constexpr const char* kPaymentHost = "safepay";

    // Starts the SDK (URL cache, SDK information, forced-update check) and makes the application's
    // URL entry hand URLs to handleOpenURL.
    static void didFinishLaunching();
    // Fails with (-10, "SDK需要更新") and shows the update view again while an update is due; else
    // opens the login window.
    static void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed);
    static void loadToPayVCWithroleid(const std::string& roleId, const std::string& money, const std::string& serverId,
                                      const std::string& productName, const std::string& productDesc,
                                      const std::string& attach, PaySuccess success, PayFailure faild);
    // Hides the floating button, stops its online-time report, tells the platform server and marks
    // the stored session as logged out.
    static void LoginOut();
    static void SetUserInfoDataWithRoleId(const oskit::Value& roleId, const oskit::Value& roleName,
                                          const oskit::Value& roleLevel, const oskit::Value& zoneId,
                                          const oskit::Value& zoneName, const oskit::Value& attach, RoleBlock block);

    // URL hand-backs (the three forms do the same): only the scheme "DolvexAliPayScheme" + game id,
    // with the host "safepay" (the payment provider's result) or a host beginning "DVX_QUICK" (the
    // box app's quick login), is taken; anything else is ignored with a log line that leaves out
    // the URL's host and query (they can carry credentials). Returns whether the URL was taken.
    static bool handleOpenURL(oskit::Application* application, const std::string& url);
    static bool openURL(oskit::Application* application, const std::string& url, const std::string& sourceApplication,
                        const oskit::Value& annotation);
    static bool openURL(oskit::Application* application, const std::string& url, const oskit::Value& options);
    // From the main bundle's "UISupportedInterfaceOrientations": 26 portrait and landscape, 2
    // portrait only, else 24 (both landscapes).
    static std::uint64_t supportedInterfaceOrientationsForWindow(oskit::Application* application,
                                                                 oskit::ui::Window* window);

    // Replaces the platform's login window (null: the platform's again). For tests that stand in
    // for the player's side of the window.
    static void setLoginWindow(LoginWindow window);
};
