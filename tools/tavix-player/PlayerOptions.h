#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavix::player {

struct PlayerOptions {
    bool headless = false;
    bool fpsBoard = false;  // the FPS board over the game
    bool console = false;   // the script console's button and view over the game
    int frames = 0;          // 0: run until the window is closed (or SIGINT/SIGTERM)
    std::string screenshot;  // PNG written after the last frame (--frames) or at exit
    double width = 540;      // points
    double height = 960;
    // --size was given: the window keeps it; the default shrinks to fit a small screen.
    bool sizeGiven = false;
    double scale = 1.0;
    std::array<std::uint8_t, 4> color = {0x4A, 0x90, 0xE2, 0xFF};  // a calm blue
    std::string alert;  // a message shown in a toolkit alert over the game (empty: none)
    // GL calls run on a driver thread of their own, so the game's thread only records them.
    bool glThread = true;
    // Diagnostic lines too (oskit's debug lines, the runtime's from its debug level up).
    bool verbose = false;
    bool help = false;
    // The game: a local game folder (started by its "game.js", "main.js" or "index.js") or a URL.
    std::string game;
    // Runtime options from --option key=value, in order (a later key wins).
    std::vector<std::pair<std::string, std::string>> runtimeOptions;
};

// Parses the command line (without the program name). On a mistake returns false and says why in
// `error`.
bool parsePlayerArguments(const std::vector<std::string>& arguments, PlayerOptions& options,
                          std::string& error);

// "RRGGBB" or "RRGGBBAA", with or without a leading '#'.
bool parseColor(const std::string& text, std::array<std::uint8_t, 4>& color);

std::string playerUsage();

}  // namespace tavix::player
