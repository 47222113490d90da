/*
 * Turns the player's command line into PlayerOptions and supplies its usage text.
 * parsePlayerArguments walks the arguments once. It splits "--name=value" forms, and an option
 * that needs a value takes it either from after the '=' or from the next argument. The first
 * failed check writes error and returns false, leaving options filled only up to that argument.
 * Numbers go through strict helpers that reject empty text and trailing characters, and the first
 * argument not starting with '-' names the game.
 */
#include "tools/tavix-player/PlayerOptions.h"

#include <cmath>
#include <cstdlib>

#include "oskit/foundation/AsciiClass.h"

namespace tavix::player {

namespace {

// Succeeds only when strtol consumes the whole text: "12" gives 12, while "12x" and "" fail;
// callers apply their own bounds to the result.
bool parseInt(const std::string& text, long& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0';
}

// Like parseInt, but also rejects infinities and NaN, so "inf" fails even though strtod reads it.
bool parseDouble(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// Splits at the first 'x' or 'X': "540x960" gives 540 and 960, and "540X960" works too. Each side
// must lie from 1 to 16384, and width and height are written only when both sides pass.
bool parseSize(const std::string& text, double& width, double& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return false;
    }
    double w = 0;
    double h = 0;
    if (!parseDouble(text.substr(0, x), w) || !parseDouble(text.substr(x + 1), h) || w < 1 || h < 1 ||
        w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace

// The leading '#' is optional. Six digits leave alpha opaque and eight set it: "#ff000080" gives
// {255, 0, 0, 128}. On failure, color keeps its old value.
bool parseColor(const std::string& text, std::array<std::uint8_t, 4>& color) {
    std::string hex = (!text.empty() && text[0] == '#') ? text.substr(1) : text;
    if (hex.size() != 6 && hex.size() != 8) {
        return false;
    }
    for (char c : hex) {
        if (!oskit::asciiIsHexDigit(c)) {
            return false;
        }
    }
    // Alpha starts at 0xFF, and the loop fills three or four bytes, two hex digits each.
    std::array<std::uint8_t, 4> result = {0, 0, 0, 0xFF};
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        result[i] = static_cast<std::uint8_t>(std::strtoul(hex.substr(i * 2, 2).c_str(), nullptr, 16));
    }
    color = result;
    return true;
}

bool parsePlayerArguments(const std::vector<std::string>& arguments, PlayerOptions& options,
                          std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        // Only names starting with "--" split at '='. "--frames=5" becomes name "--frames" with
        // value "5", while a game path such as "a=b" stays whole.
        if (name.rfind("--", 0) == 0) {
            if (const auto equals = name.find('='); equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.resize(equals);
                hasValue = true;
            }
        }
        // Uses the '=' value if there was one. Otherwise it consumes the next argument by
        // advancing i, so the loop skips it; at the end of the list it fails with an error naming
        // the option.
        auto takeValue = [&]() -> bool {
            if (hasValue) {
                return true;
            }
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };

        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--headless") {
            options.headless = true;
        } else if (name == "--verbose") {
            options.verbose = true;
        } else if (name == "--fps-board") {
            options.fpsBoard = true;
        } else if (name == "--console") {
            options.console = true;
        } else if (name == "--frames") {
            long frames = 0;
            if (!takeValue())
                return false;
            // The upper bound keeps the cast to int below in range.
            if (!parseInt(value, frames) || frames < 1 || frames > 100000000) {
                error = "--frames needs a positive number, not '" + value + "'";
                return false;
            }
            options.frames = static_cast<int>(frames);
        } else if (name == "--screenshot") {
            if (!takeValue())
                return false;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            options.screenshot = value;
        } else if (name == "--size") {
            if (!takeValue())
                return false;
            if (!parseSize(value, options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT in points, not '" + value + "'";
                return false;
            }
            options.sizeGiven = true;
        } else if (name == "--scale") {
            if (!takeValue())
                return false;
            double scale = 0;
            if (!parseDouble(value, scale) || scale <= 0 || scale > 8) {
                error = "--scale needs a number above 0 (at most 8), not '" + value + "'";
                return false;
            }
            options.scale = scale;
        } else if (name == "--color" || name == "--colour") {
            if (!takeValue())
                return false;
            if (!parseColor(value, options.color)) {
                error = "--color needs RRGGBB or RRGGBBAA in hex, not '" + value + "'";
                return false;
            }
        } else if (name == "--option") {
            if (!takeValue())
                return false;
            // An empty key is refused, but an empty value is kept: "key=" stores key with "".
            const auto equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                error = "--option needs key=value, not '" + value + "'";
                return false;
            }
            // Repeats are kept in order and passed to the runtime in that order, and packageMode
            // reads the last "runtime.mode". So "--mode 1" followed by "--option runtime.mode=0"
            // ends in mode 0.
            options.runtimeOptions.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (name == "--mode") {
            long mode = 0;
            if (!takeValue())
                return false;
            if (!parseInt(value, mode) || mode < 0 || mode > 2) {
                error = "--mode needs 0 (web game), 1 (mini game) or 2 (local page), not '" + value + "'";
                return false;
            }
            // Stored as a runtime option rather than a field, so packageMode and the runtime read
            // the same setting.
            options.runtimeOptions.emplace_back("runtime.mode", std::to_string(mode));
        } else if (name.rfind("-", 0) != 0 && options.game.empty()) {
            options.game = name;
        } else if (name == "--alert") {
            if (!takeValue())
                return false;
            options.alert = value;
        } else if (name == "--gl-thread") {
            if (!takeValue())
                return false;
            if (value != "yes" && value != "no") {
                error = "--gl-thread needs yes or no, not '" + value + "'";
                return false;
            }
            options.glThread = value == "yes";
        } else {
            // Quotes the argument as given, including any "=value" part.
            error = "unknown argument '" + arguments[i] + "'";
            return false;
        }
    }
    return true;
}

// Lists every option parsePlayerArguments accepts, except "--colour", which it takes as another
// spelling of --color.
std::string playerUsage() {
    return "usage: tavix-player [options] [URL|DIR|PACKAGE]\n"
           "\n"
           "Runs a game in a window (or headless). Without a game it clears to a colour each frame.\n"
           "\n"
           "  --headless            no window: draw into an off-screen framebuffer\n"
           "                        (without a display the player falls back to this)\n"
           "  --fps-board           show the frame rates and recent errors over the game\n"
           "  --console             a \"JSConsole\" button over the game shows the script console\n"
           "  --frames N            draw N frames as fast as possible, then exit\n"
           "  --screenshot FILE     write the last frame as a PNG (after --frames N, else at exit)\n"
           "  --size WxH            window size in points (default 540x960, smaller to fit the screen)\n"
           "  --scale S             pixels per point (default 1)\n"
           "  --color RRGGBB[AA]    clear colour in hex (default 4a90e2)\n"
           "  --alert TEXT          show TEXT in an alert over the game (the view layer)\n"
           "  --option KEY=VALUE    a runtime option (repeatable); caFile=FILE makes HTTPS trust the\n"
           "                        certificates of that PEM file instead of the system's CA store\n"
           "  --mode N              run mode: 0 web game (default), 1 mini game, 2 local page\n"
           "  --gl-thread yes|no    run GL calls on a driver thread of their own (default yes)\n"
           "  --verbose             log diagnostic lines too (as TAVIX_VERBOSE=1 does)\n"
           "  URL|DIR               the game: a start page or a script URL, downloaded and run, or a\n"
           "                        folder started by its game.js, main.js or index.js\n"
           "  PACKAGE               with --mode 1 or 2: the game's zip package (mode 1 runs its\n"
           "                        game.js through the mini-game API, mode 2 its index.html)\n"
           "  --help                this text\n";
}

}  // namespace tavix::player
