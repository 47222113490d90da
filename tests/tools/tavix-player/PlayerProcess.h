#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The built tavix-player as a process, for the player's tests.
namespace playertest {

struct ProcessResult {
    int exitCode = -1;  // -1 when killed by a signal
    std::string out;
    std::string err;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether process `pid` has a handler for SIGTERM.
inline bool catchesSigterm(pid_t pid) {
    std::istringstream status(readAll("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
        }
    }
    return false;
}

// Runs the built player with `arguments`; `environment` sets (value) or removes (nullopt) variables.
// With `termAfter` the player gets SIGTERM that long after it began to catch it (its main: a loaded
// machine may take seconds to load its libraries, and a signal before then ends it as the system
// does, with nothing kept), with `termAtLine` once its
// standard error holds that text (and `mapsAtLine`, when given, receives the player's memory map
// then). `whileRunning` is called with the player's process id at each look (every 10 ms). A player
// still running after two minutes is killed (exit code -1): a hang fails the test instead of the suite.
inline ProcessResult runPlayer(const std::vector<std::string>& arguments, const std::string& directory,
                        const std::map<std::string, std::optional<std::string>>& environment = {},
                        std::optional<std::chrono::milliseconds> termAfter = std::nullopt,
                        const std::string& termAtLine = {}, std::string* mapsAtLine = nullptr,
                        const std::function<void(pid_t)>& whileRunning = {}) {
    const std::string outPath = directory + "/stdout.txt";
    const std::string errPath = directory + "/stderr.txt";
    // An earlier run's output would be read as this one's until the child has opened its own.
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        std::string binary = TAVIX_PLAYER_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = arguments;
        for (auto& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ProcessResult result;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    bool termSent = false;
    std::optional<std::chrono::steady_clock::time_point> catching;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        const auto ran = std::chrono::steady_clock::now() - start;
        if (termAfter && !catching && catchesSigterm(pid)) {
            catching = std::chrono::steady_clock::now();
        }
        const bool lineSeen = !termAtLine.empty() && readAll(errPath).find(termAtLine) != std::string::npos;
        const bool late = catching && std::chrono::steady_clock::now() - *catching >= *termAfter;
        if (!termSent && (late || lineSeen)) {
            if (lineSeen && mapsAtLine) {
                *mapsAtLine = readAll("/proc/" + std::to_string(pid) + "/maps");
            }
            ::kill(pid, SIGTERM);
            termSent = true;
        }
        if (whileRunning) {
            whileRunning(pid);
        }
        if (ran > std::chrono::minutes(2)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readAll(outPath);
    result.err = readAll(errPath);
    return result;
}

const std::map<std::string, std::optional<std::string>> kSoftware = {{"LIBGL_ALWAYS_SOFTWARE", "1"}};

// A game folder "game" in `directory` whose game.js is `script`; its path.
inline std::string writeGame(const std::string& directory, const std::string& script) {
    const std::string game = directory + "/game";
    std::filesystem::create_directories(game);
    std::ofstream(game + "/game.js") << script;
    return game;
}

}  // namespace playertest
