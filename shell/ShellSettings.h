#pragma once

#include <string>

// The app shell's settings: the start page, the channel SDK's product credentials and the direct
// login view's pre-filled account. Each has a built-in default that a host (tavix-app's command
// line, a test) may replace before launch. Main thread only.
struct ShellSettings {
    // The game's start page on the operator's content host. The servers' origins are the settings
    // of their clients (the operator's server client, DVSettings, the channel SDK).
    std::string startPage = "https://h5.vorat5.com/vorat5_bt6/qyios.html";

    // The channel SDK's product key (8 decimal digits), product code (32 decimal digits), the game
    // id and the channel key (32 lower-case letters and digits), signing the operator's requests.
    std::string productKey = "20261213";
    std::string productCode = "31415926535897932384626433832795";
    std::string gameId = "3688";
    std::string channelKey = "7f3c9a1e5b2d48f6a0c3e9b17d5f2a48";

    // The direct login view's pre-filled user name and password; empty by default, so a release
    // build carries no account.
    std::string testAccount;
    std::string testPassword;
    // The direct login view (a user name and password checked by the operator's server) takes the
    // place of the channel SDK's login window whenever the game needs a login.
    bool directLogin = false;

    static ShellSettings& shared();
    // Back to the built-in defaults (tests).
    static void reset();
};
