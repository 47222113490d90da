/*
 * Passes the channel adapter's calls on to the platform's login window, payment centre, login API
 * and URL handlers, with login gated behind the forced-update check. The login window sits in a
 * function-local static that setLoginWindow can replace. loadLoginViewResultSuccess calls through
 * it and wraps both blocks, checking the update state again when a login succeeds. Failure codes
 * that arrive as text become integers through oskit::Value before they reach the caller's blocks.
 * URL hand-backs are split into scheme and host and go to the payment or quick-login handler only
 * under the expected callback scheme.
 */
#include "platform_sdk/front/DolvSDK.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/Log.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/DVPayVC.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/front/DVSdkInitUtil.h"
#include "platform_sdk/views/DVLoginVC.h"
#include "platform_sdk/views/DVQuickLogin.h"

namespace {

// The platform's login window.
void openLoginWindow(DolvSDK::LoginSuccess success, DolvSDK::LoginWindowFailure failure) {
    DVLoginVC::loadAlterLoginVCResultSuccess(std::move(success), std::move(failure));
}

// A function-local static, set to the platform window on first use and shared by setLoginWindow
// and every login.
DolvSDK::LoginWindow& loginWindow() {
    static DolvSDK::LoginWindow window = openLoginWindow;
    return window;
}

// Absent, null, or any value whose description is the empty text counts as missing.
bool isEmpty(const oskit::Value& value) {
    return value.isAbsent() || value.isNull() || value.description().empty();
}

}  // namespace

void DolvSDK::setLoginWindow(LoginWindow window) {
    // An empty std::function throws std::bad_function_call when called, so a null window falls
    // back to the platform's.
    loginWindow() = window ? std::move(window) : LoginWindow(openLoginWindow);
}

void DolvSDK::didFinishLaunching() {
    // The app's delegate forwards its URL entry to the SDK; without one the SDK takes the entry.
    oskit::UrlOpener::shared().setApplicationEntryUnlessSet(
        [](const std::string& url) { return handleOpenURL(nullptr, url); });
    // The provider's hand-backs come to this application, also when opened from within it.
    oskit::UrlOpener::shared().registerOwnScheme(DVPayPlug::callbackScheme());
    DVSdkInitUtil::sharedInstance().initDidFinishLaunchingWithOptions();
}

void DolvSDK::loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) {
    DVSdkInitUtil& util = DVSdkInitUtil::sharedInstance();
    // The check comes before the window opens. The failure block gets (-10,
    // kUpdateRequiredMessage), the update view shows, and success is never called.
    if (util.requiresUpdate()) {
        if (failed) {
            failed(kUpdateRequiredCode, kUpdateRequiredMessage);
        }
        util.showAlterView();
        return;
    }
    // The platform's answer on updates may come after the window opened: a login made there
    // still fails while an update is due.
    LoginFailure refused = failed;
    loginWindow()(
        [success = std::move(success), refused = std::move(refused)](
            const std::string& loginTime, const std::string& userName, const std::string& sign,
            const std::string& rzStatus) {
            DVSdkInitUtil& util = DVSdkInitUtil::sharedInstance();
            if (util.requiresUpdate()) {
                if (refused) {
                    refused(kUpdateRequiredCode, kUpdateRequiredMessage);
                }
                util.showAlterView(false);  // on the game's window: the login window closes now
                return;
            }
            if (success) {
                success(loginTime, userName, sign, rzStatus);
            }
        },
        [failed = std::move(failed)](const std::string& message, const std::string& code) {
            if (failed) {
                // The window reports (message, code text). The caller gets (code, message), with
                // the text turned into an integer by oskit::Value.
                failed(oskit::Value(code).intValue(), message);
            }
        });
}

void DolvSDK::loadToPayVCWithroleid(const std::string& roleId, const std::string& money, const std::string& serverId,
                                    const std::string& productName, const std::string& productDesc,
                                    const std::string& attach, PaySuccess success, PayFailure faild) {
    // The arguments are reordered for DVPayVC: server id before money, and attach before the
    // product name and description.
    DVPayVC::loadToPayVCWithroleid(
        roleId, serverId, money, attach, productName, productDesc,
        [success = std::move(success)](const std::string& message, const std::string& amount) {
            if (success) {
                success(message, amount);
            }
        },
        [faild = std::move(faild)](const std::string& message, const std::string& code, const std::string& amount) {
            if (faild) {
                // Same text-to-integer conversion as for login; here the code goes in the middle
                // of the three values.
                faild(message, oskit::Value(code).intValue(), amount);
            }
        });
}

void DolvSDK::LoginOut() {
    QZNHelperBtn::hide();
    QZNHelperBtn& button = QZNHelperBtn::shared();
    // The online-time timer is stopped only when the button has one.
    if (button.hasTimer()) {
        button.stopTimer();
    }
    DVLoginAPI::LonginOutSendToService();
    ShareVale::sharedInstance()->setLoginStyle(2);
}

void DolvSDK::SetUserInfoDataWithRoleId(const oskit::Value& roleId, const oskit::Value& roleName,
                                        const oskit::Value& roleLevel, const oskit::Value& zoneId,
                                        const oskit::Value& zoneName, const oskit::Value& attach, RoleBlock block) {
    // If any of the five required values is missing, nothing is sent and the block gets 2. Only
    // attach is optional.
    if (isEmpty(roleId) || isEmpty(roleName) || isEmpty(roleLevel) || isEmpty(zoneId) || isEmpty(zoneName)) {
        if (block) {
            block(2);
        }
        return;
    }
    // A missing attach goes as the empty text, as the channel adapter always sends it.
    oskit::Value role = oskit::Value::dictionary({{"roleId", roleId},
                                                  {"roleName", roleName},
                                                  {"roleLevel", roleLevel},
                                                  {"zoneId", zoneId},
                                                  {"zoneName", zoneName},
                                                  {"ext", isEmpty(attach) ? oskit::Value("") : attach}});
    DVLoginAPI::SetRoleInfoWithInfoDic(
        role,
        [block] {
            if (block) {
                block(1);
            }
        },
        [block](const oskit::Value&) {
            if (block) {
                block(0);
            }
        });
}

namespace {

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Scheme and host of "scheme://host[/path][?query][#fragment]"; none without "://".
std::optional<UrlParts> splitUrl(const std::string& url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t hostStart = separator + 3;
    // The host ends at the first '/', '?' or '#'. With none of them it runs to the end of the URL.
    const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    return UrlParts{url.substr(0, separator),
                    url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart)};
}

}  // namespace

bool DolvSDK::handleOpenURL(oskit::Application*, const std::string& url) {
    const std::string expected = DVPayPlug::callbackScheme();
    const std::optional<UrlParts> parts = splitUrl(url);
    // The scheme must match exactly, case included.
    if (!parts || parts->scheme != expected) {
        // Only the scheme is named: the rest of a URL can carry credentials.
        oskit::nsLog("DolvSDK: ignored a URL hand-back with the scheme \"%s\"",
                     parts ? parts->scheme.c_str() : "(none)");
        return false;
    }
    // The payment host must be equal, not just a prefix.
    if (parts->host == kPaymentHost) {
        return DVPayPlug::handleOpenURL(url);
    }
    // rfind(x, 0) == 0 is a prefix test: "DVX_QUICK" and "DVX_QUICK123" both pass.
    if (parts->host.rfind(kQuickLoginHost, 0) == 0) {
        // Taken only while a hand-over to the box app is waiting, timed as the hand-over was: by
        // the clock of the screens' loop (the login window's).
        const oskit::ui::Window* screens = oskit::ui::Window::keyWindow();
        // Without a key window, the main run loop's clock is used.
        return DVQuickLogin::handleOpenURL(url, screens ? screens->runLoop().clock() : oskit::RunLoop::main().clock());
    }
    oskit::nsLog("DolvSDK: ignored a URL hand-back to %s:// with an unexpected host", expected.c_str());
    return false;
}

bool DolvSDK::openURL(oskit::Application* application, const std::string& url, const std::string&,
                      const oskit::Value&) {
    // The source application and annotation play no part; only the URL is checked.
    return handleOpenURL(application, url);
}

bool DolvSDK::openURL(oskit::Application* application, const std::string& url, const oskit::Value&) {
    // The options play no part either.
    return handleOpenURL(application, url);
}

std::uint64_t DolvSDK::supportedInterfaceOrientationsForWindow(oskit::Application*, oskit::ui::Window*) {
    const oskit::Value& entries =
        oskit::Bundle::main().objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    bool portrait = false;
    bool landscape = false;
    if (entries.isArray()) {
        for (const oskit::Value& entry : entries.array()) {
            // Non-string entries are read as the empty name and match nothing.
            const std::string name = entry.isString() ? entry.string() : std::string();
            portrait = portrait || name.find("Portrait") != std::string::npos;
            landscape = landscape || name.find("Left") != std::string::npos || name.find("Right") != std::string::npos;
        }
    }
    // Example: entries containing "Portrait" and "LandscapeLeft" set both flags and give 26.
    if (portrait && landscape) {
        return 26;
    }
    // With no entries (a missing key, a non-array value, or no matching names) the result is 24,
    // the same as landscape only.
    return portrait ? 2 : 24;
}
