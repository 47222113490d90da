#pragma once

#include <optional>
#include <string>

#include "oskit/dispatch/RunLoop.h"

namespace tavix::app {

// The demo's stand-in for the platform's box app, installed under the box app's URL scheme. A
// quick-login hand-over ("VornBox://quickLogin&<game id>") asks in a small window over the app
// ("Log in to game N as NAME?" with Log in and Cancel); Log in opens the game's app with the
// account the box holds, the way the box app answers ("DolvexAliPayScheme<game id>://DVX_QUICK&
// <name>&<password>"), Cancel answers nothing. Any other box URL (the payment notice's rebate
// page) only says that the box opened it.
class BoxAppConfirm {
public:
    struct Account {
        std::string userName;
        std::string passWord;
    };

    // From now on the box app is installed and holds `account`; answers go to `loop`.
    static void install(const Account& account, oskit::RunLoop& loop = oskit::RunLoop::main());
    static void uninstall();

    // The game id of a quick-login hand-over URL (letters and digits only); nothing for any other URL.
    static std::optional<std::string> gameOf(const std::string& url);
    // The box app's answer to `game` with `account`, each part percent-escaped.
    static std::string answerURL(const std::string& game, const Account& account);
    // What the window asks for `game`.
    static std::string question(const std::string& game, const Account& account);

    static constexpr const char* kScheme = "VornBox";
    static constexpr const char* kTitle = "Box app";
    static constexpr const char* kLogIn = "Log in";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kOk = "OK";
};

}  // namespace tavix::app
