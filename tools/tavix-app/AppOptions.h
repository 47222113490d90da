#pragma once

#include <string>
#include <vector>

#include "tools/tavix-player/PlayerOptions.h"

namespace tavix::app {

// tavix-app's command line: the window options it shares with tavix-player (--headless, --frames,
// --screenshot, --size, --scale, --gl-thread) and the app's settings.
struct AppOptions {
    player::PlayerOptions window;
    std::string startPage;       // empty: the built-in start page
    std::string operatorServer;  // empty: the built-in origins
    std::string platformServer;
    std::string channelServer;
    std::string chatPage;         // the customer-service chat page; empty: the built-in one
    std::string caFile;           // PEM trusted by the app's HTTPS clients in place of the system's
    bool allowPlainHttp = false;  // http:// origins are refused unless this is given
    std::string testAccount;      // the direct login view's pre-filled account
    std::string testPassword;
    bool directLogin = false;  // the direct login view instead of the platform login window
    // A URL for the app's URL entry: handed to the running instance when there is one (this start
    // then ends), else opened by this one once it has launched.
    std::string openUrl;
    // The demo servers' stand-ins: the provider's app is a confirm window over the app.
    bool demo = false;
    // With `demo`: the account the stand-in for the platform's box app holds (empty: no box app).
    std::string boxAccount;
    std::string boxPassword;
    std::vector<std::string> presses;  // buttons to press by their text, in order, once shown
    // Seconds the headless run waits for the game's start page before counting frames.
    double startTimeout = 20;
    // Seconds after which any request to the operator, platform or channel server fails, however
    // its data trickles in; 0 keeps the settings' own.
    double requestTimeout = 0;
    bool help = false;
};

bool parseAppArguments(const std::vector<std::string>& arguments, AppOptions& options, std::string& error);

// Whether `origin` is "http(s)://host[:port]" with nothing after it; plain http only when allowed.
bool isServerOrigin(const std::string& origin, bool allowPlainHttp);

std::string appUsage();

}  // namespace tavix::app
