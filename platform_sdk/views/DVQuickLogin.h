#pragma once

#include <optional>
#include <string>

#include "oskit/dispatch/Clock.h"

// Box-app quick login: this app hands over to the platform's box app, which answers by opening
// this app with a URL that carries an account ("<callback scheme>://DVX_QUICK&<name>&<password>").
// Since any app can open such a URL, an answer counts only while a hand-over this app started is
// waiting (kWindowSeconds from the hand-over, once); the pair then goes to the session store
// (the password to the keychain only) and "SendQuickLogin" is posted. Main thread only.
class DVQuickLogin {
public:
    static constexpr const char* kHostMarker = "DVX_QUICK";
    static constexpr const char* kNotification = "SendQuickLogin";
    static constexpr double kWindowSeconds = 120;

    // A hand-over was made now (by `clock`'s time): an answer is awaited.
    static void begin(const oskit::Clock& clock);
    // Whether an answer is awaited at `clock`'s time now.
    static bool isWaiting(const oskit::Clock& clock);
    // Forgets a waiting hand-over.
    static void cancel();

    // A hand-back URL of the SDK's callback scheme whose host contains "DVX_QUICK" (the SDK
    // front passes it on): takes the account when a hand-over is waiting and the host has the
    // shape "DVX_QUICK&name&password" (both parts non-empty). Returns whether it took it; a
    // refused hand-back changes nothing and is logged without its contents.
    static bool handleOpenURL(const std::string& url, const oskit::Clock& clock);
    // The same by the main run loop's clock (the SDK front's hand-back handler).
    static bool handleOpenURL(const std::string& url);

    // The user name and password of a "DVX_QUICK&name&password" host (each part percent-decoded),
    // or nothing.
    struct Account {
        std::string userName;
        std::string passWord;
    };
    static std::optional<Account> accountOfHost(const std::string& host);
    // The host of a URL ("scheme://host[/path][?query]") as written; nothing when the URL has none
    // or it is unreasonably long.
    static std::optional<std::string> hostOf(const std::string& url);
};
