// tavix-demo-servers: the game's start page and the fake operator, platform and channel servers on
// 127.0.0.1, so the whole app can be tried on one machine. Prints tavix-app's arguments for them
// (and writes them to --arguments-file) and serves until SIGINT or SIGTERM.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "oskit/app/ProcessEnd.h"
#include "tools/tavix-demo-servers/DemoServers.h"

namespace {

// A client that never finishes its request holds a server's worker, which stopping waits for:
// past this the process ends without it (the demo keeps nothing but memory).
constexpr auto kStopGrace = std::chrono::milliseconds(1000);

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

std::string usage() {
    std::string text =
        "usage: tavix-demo-servers [--arguments-file FILE] [--update-due] GAME_FOLDER\n"
        "\n"
        "Serves GAME_FOLDER (its qyios.html is the start page) and the demo's operator, platform and\n"
        "channel servers on 127.0.0.1, prints tavix-app's arguments for them and runs until stopped.\n"
        "With --update-due the platform names an SDK update: the app shows its forced-update view at\n"
        "start and every login fails.\n"
        "\n"
        "Platform accounts (the login window), with their platform coins (10 to the yuan):\n";
    for (const tavix::demo::DemoPlatform::Account& account : tavix::demo::DemoPlatform::accounts()) {
        text += "  " + account.userName + " / " + account.password + "  " + std::to_string(account.coins) + " coins";
        if (account.vouchers || account.starCoins) {
            text += ", " + std::to_string(account.vouchers) + " yuan of vouchers, " + std::to_string(account.starCoins) +
                    " yuan of star coins";
        }
        text += account.hasCoupons ? ", two coupons claimed (1 yuan off from 6 yuan, 5 off from 30)" : "";
        text += account.hasOffers ? ", the game's discount (95%) and the platform subsidy (90%) when paying" : "";
        text += account.dayUsedUp ? ", a minor whose day of play is used up (covered two minutes in)" : "";
        text += account.needsRealName ? ", asked for a real name and ID card number (18 characters)" : "";
        text += account.userName == tavix::demo::DemoPlatform::kNoticeAccount
                    ? ", shown the platform's notice (公告) at each login"
                    : "";
        text += "\n";
    }
    text += "New platform accounts: the login window's one-tap page (一键注册) proposes a free name.\n"
            "Everything the demo records (coins spent, sub-accounts, real names, new accounts) lasts until\n"
            "the servers stop.\n";
    text += std::string("Operator account (tavix-app --direct-login): ") + tavix::demo::DemoServers::kOperatorUser +
            " / " + tavix::demo::DemoServers::kOperatorPassword + "\n";
    text += "The login window's 盒子登录 (account page) hands over to the platform's box app: its stand-in\n"
            "holds " + tavix::demo::DemoPlatform::accounts().front().userName +
            " and asks to log in with it (tavix-app --box-account).\n";
    text += "The payment centre offers platform coins, vouchers, star coins, the provider's app (its stand-in\n"
            "asks to confirm) and the web payment page (press its 确认支付, then go back).\n";
    text += std::string("Every SMS code the demo sends is ") + tavix::demo::DemoUserCentre::kDemoCode +
            ": the login window's phone page logs any\n"
            "eleven-digit number in (a new number gets an account named after it), its forgotten-password form\n"
            "resets the password of the account a phone is bound to, and the user centre (the floating button)\n"
            "binds and unbinds phones on its Mine page.\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string argumentsFile;
    std::string game;
    bool updateDue = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            std::printf("%s", usage().c_str());
            return 0;
        }
        if (arguments[i] == "--arguments-file" && i + 1 < arguments.size()) {
            argumentsFile = arguments[++i];
        } else if (arguments[i] == "--update-due") {
            updateDue = true;
        } else if (game.empty() && arguments[i].rfind("-", 0) != 0) {
            game = arguments[i];
        } else {
            std::fprintf(stderr, "tavix-demo-servers: unknown argument '%s'\n\n%s", arguments[i].c_str(), usage().c_str());
            return 2;
        }
    }
    if (game.empty()) {
        std::fprintf(stderr, "%s", usage().c_str());
        return 2;
    }
    // The signals wait for sigwait below; blocked before the servers start, so that none of their
    // threads takes one.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    tavix::demo::DemoServers servers;
    std::string error;
    if (!servers.start(game, error)) {
        std::fprintf(stderr, "tavix-demo-servers: %s\n", error.c_str());
        return 1;
    }
    if (updateDue) {
        servers.demoPlatform().announceUpdate();
    }
    const std::string appArguments = servers.appArguments();
    if (!argumentsFile.empty()) {
        // Written whole under another name first, so a reader never sees half of it.
        const std::string partial = argumentsFile + ".partial";
        std::ofstream(partial) << appArguments << "\n";
        std::rename(partial.c_str(), argumentsFile.c_str());
    }
    std::printf("tavix-demo-servers: tavix-app %s\n", appArguments.c_str());
    std::fflush(stdout);
    int received = 0;
    while (sigwait(&signals, &received) != 0) {
    }
    std::thread([] {
        std::this_thread::sleep_for(kStopGrace);
        static const char message[] = "tavix-demo-servers: a client still holds a connection; exiting now\n";
        [[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
        ::_exit(0);
    }).detach();
    servers.stop();
    // The demo keeps nothing on disk but the arguments file, written whole at start: what exit
    // handlers would join (process-wide clients and watchers) ends with the process.
    oskit::endProcess(0);
}
