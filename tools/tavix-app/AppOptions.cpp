/*
 * Parses tavix-app's command line into AppOptions and supplies its help text. Window and runtime
 * options are collected into a separate argument list, which is handed to
 * player::parsePlayerArguments after the loop. The app's own options are checked as they come.
 * Server origins and page URLs are checked only after every argument is read, so --allow-http
 * counts wherever it stands.
 */
#include "tools/tavix-app/AppOptions.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "oskit/app/SingleInstance.h"
#include "oskit/app/UrlOpener.h"
#include "tools/tavix-app/ScriptedPresses.h"

namespace tavix::app {

namespace {

// True only when `prefix` sits at index 0, because rfind starting at 0 cannot match later in the
// text.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The window and runtime options tavix-player parses; the app takes no game argument and no player
// extras.
bool isWindowOption(const std::string& name) {
    return name == "--headless" || name == "--frames" || name == "--screenshot" || name == "--size" ||
           name == "--scale" || name == "--gl-thread" || name == "--option" || name == "--verbose";
}

// Asked only of window options. Of those, --headless and --verbose are flags, and all others take
// a value.
bool takesValue(const std::string& name) {
    return name != "--headless" && name != "--verbose";
}

}  // namespace

bool isServerOrigin(const std::string& origin, bool allowPlainHttp) {
    std::string rest;
    if (startsWith(origin, "https://")) {
        rest = origin.substr(8);
    } else if (allowPlainHttp && startsWith(origin, "http://")) {
        rest = origin.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) {
        return false;
    }
    return true;
}

bool parseAppArguments(const std::vector<std::string>& arguments, AppOptions& options, std::string& error) {
    std::vector<std::string> windowArguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        if (startsWith(name, "--")) {
            // Handles the --name=value form: the value is split off here, and takeValue then uses
            // it instead of the next argument. An argument that does not start with "--" is never
            // split.
            if (const auto equals = name.find('='); equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.resize(equals);
                hasValue = true;
            }
        }
        // Takes the value from "=..." or else consumes the next argument, whatever it is, even one
        // starting with "--". An empty value fails either way, as in "--ca-file=" or "--ca-file"
        // followed by "".
        auto takeValue = [&]() -> bool {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    error = name + " needs a value";
                    return false;
                }
                value = arguments[++i];
            }
            if (value.empty()) {
                error = name + " needs a value";
                return false;
            }
            return true;
        };
        // Window options are forwarded as separate name and value words, so "--size=WxH" reaches
        // the player parser as "--size" and "WxH".
        if (isWindowOption(name)) {
            windowArguments.push_back(name);
            if (takesValue(name)) {
                if (!takeValue()) {
                    return false;
                }
                windowArguments.push_back(value);
            }
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--allow-http") {
            options.allowPlainHttp = true;
        } else if (name == "--direct-login") {
            options.directLogin = true;
        } else if (name == "--demo") {
            options.demo = true;
        } else if (name == "--open-url") {
            if (!takeValue())
                return false;
            // The URL needs a scheme and must fit in SingleInstance::kLongestMessage bytes. It may
            // hold no control bytes (below 0x20, or 0x7f), but bytes from 0x80 up, as in UTF-8,
            // pass.
            if (oskit::UrlOpener::schemeOf(value).empty() ||
                value.size() > oskit::SingleInstance::kLongestMessage ||
                std::any_of(value.begin(), value.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f;
                })) {
                error = "--open-url needs a URL (scheme:...) without control characters";
                return false;
            }
            options.openUrl = value;
        } else if (name == "--press") {
            if (!takeValue())
                return false;
            // The press is only validated here and its raw text is kept. Repeated --press options
            // keep their order.
            if (!ScriptedPresses::parse(value)) {
                error = "--press needs a button's text, @X,Y or @SECONDS, not '" + value + "'";
                return false;
            }
            options.presses.push_back(value);
        } else if (name == "--start-page" || name == "--chat-page") {
            if (!takeValue())
                return false;
            (name == "--start-page" ? options.startPage : options.chatPage) = value;
        } else if (name == "--operator-server") {
            if (!takeValue())
                return false;
            // As with every single-value option, a repeat replaces the earlier value. The origin
            // form is checked after the loop.
            options.operatorServer = value;
        } else if (name == "--platform-server") {
            if (!takeValue())
                return false;
            options.platformServer = value;
        } else if (name == "--channel-server") {
            if (!takeValue())
                return false;
            options.channelServer = value;
        } else if (name == "--ca-file") {
            if (!takeValue())
                return false;
            options.caFile = value;
        } else if (name == "--test-account" || name == "--box-account") {
            if (!takeValue())
                return false;
            // Splits at the first colon, so "user:pa:ss" gives name "user" and password "pa:ss". A
            // name or password that would be empty is refused.
            const auto colon = value.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
                error = name + " needs NAME:PASSWORD";
                return false;
            }
            const bool box = name == "--box-account";
            (box ? options.boxAccount : options.testAccount) = value.substr(0, colon);
            (box ? options.boxPassword : options.testPassword) = value.substr(colon + 1);
        } else if (name == "--start-timeout" || name == "--request-timeout") {
            if (!takeValue())
                return false;
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // The whole text must be a number: "1.5" passes, while "1.5s" stops strtod early and
            // fails. !(seconds > 0) also refuses NaN, and the 3600 ceiling refuses infinity.
            if (!end || *end != '\0' || !(seconds > 0) || seconds > 3600) {
                error = name + " needs seconds above 0 (at most 3600), not '" + value + "'";
                return false;
            }
            (name == "--start-timeout" ? options.startTimeout : options.requestTimeout) = seconds;
        } else {
            // Any other word fails, positional ones included. The message quotes the argument as
            // given, "=value" and all.
            error = "unknown argument '" + arguments[i] + "'";
            return false;
        }
    }
    // Window options are checked together here, filling options.window, after the app's own
    // options have passed.
    if (!player::parsePlayerArguments(windowArguments, options.window, error)) {
        return false;
    }
    // Checked after the loop so that an --allow-http given after a server option still applies. An
    // unset origin stays empty and is allowed.
    for (const std::string* origin :
         {&options.operatorServer, &options.platformServer, &options.channelServer}) {
        if (!origin->empty() && !isServerOrigin(*origin, options.allowPlainHttp)) {
            error = "'" + *origin + "' is no https://host[:port] origin" +
                    (options.allowPlainHttp ? "" : " (http:// needs --allow-http)");
            return false;
        }
    }
    const std::pair<const std::string*, const char*> pages[] = {{&options.startPage, "--start-page"},
                                                                {&options.chatPage, "--chat-page"}};
    for (const auto& [page, name] : pages) {
        // Pages are only checked for their scheme prefix; they are not parsed the way origins are.
        if (!page->empty() && !startsWith(*page, "https://") &&
            !(options.allowPlainHttp && startsWith(*page, "http://"))) {
            error = std::string(name) + " needs an https:// URL (http:// with --allow-http)";
            return false;
        }
    }
    return true;
}

// Help text only. Nothing parses it, so an option added to parseAppArguments needs its line added
// here as well.
std::string appUsage() {
    return "usage: tavix-app [options]\n"
           "\n"
           "The whole app: the game from its start page, with the platform's login and payment\n"
           "screens over it.\n"
           "\n"
           "  --headless              no window (without a display the app falls back to this)\n"
           "  --frames N              draw N frames, then exit (after the start page has loaded)\n"
           "  --screenshot FILE       write the last frame as a PNG (once the screens have settled)\n"
           "  --size WxH              window size in points (default 540x960, smaller to fit the screen)\n"
           "  --scale S               pixels per point (default 1)\n"
           "  --gl-thread yes|no      run GL calls on a driver thread of their own (default yes)\n"
           "  --verbose               log diagnostic lines too (as TAVIX_VERBOSE=1 does)\n"
           "  --option KEY=VALUE      a runtime option for the game (repeatable), e.g. logToFile=true\n"
           "  --start-page URL        the game's start page\n"
           "  --chat-page URL         the customer-service chat page (the Mine page's 智能客服)\n"
           "  --operator-server URL   the game operator's server origin (https://host[:port])\n"
           "  --platform-server URL   the distribution platform's server origin\n"
           "  --channel-server URL    the channel SDK's server origin\n"
           "  --allow-http            allow http:// origins and start page (local demo servers)\n"
           "  --ca-file PEM           trust the certificates of this file instead of the system's\n"
           "  --test-account N:P      pre-fill the direct login view with this account\n"
           "  --direct-login          log in with the direct login view (operator account) instead of the\n"
           "                          platform login window\n"
           "  --open-url URL          hand URL to the app (to the running tavix-app when there is\n"
           "                          one: this start then ends)\n"
           "  --demo                  the demo's stand-ins: the provider's app asks in a window\n"
           "  --box-account N:P       with --demo: the platform's box app is installed and holds this\n"
           "                          account (its quick login asks in a window)\n"
           "  --press TEXT            press the button showing TEXT once it is on screen (repeat for\n"
           "                          more, in order); --press 《用户协议》 opens the agreement page;\n"
           "                          --press @X,Y presses that point (in points) of the topmost window\n"
           "                          once nothing moves (the game's buttons), --press @S waits S seconds\n"
           "  --start-timeout S       with --frames: how long to wait for the start page (default 20)\n"
           "  --request-timeout S     every request to the servers fails after S seconds in all (default "
           "30)\n"
           "  --help                  this text\n";
}

}  // namespace tavix::app
