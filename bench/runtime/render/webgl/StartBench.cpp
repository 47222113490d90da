// Starts the sample game (resources/sample-game, served on 127.0.0.1 with a probe of its first
// frame) in tavix-player and in Chromium (each of its software GL options), headless, for several
// rounds in turns, and prints the time from starting the program to the game's first drawn frame
// and the memory then in use (the proportional set size of the program and every process it
// started), with their ratios against Chromium's better option of each round.
//
//   bench_sample_game_start [--size WxH] [--rounds R] [--settle MS] [--player PATH]
//
// --settle waits that many ms after the first frame before the memory is read (default 1000), so
// what a game holds while it runs counts, not only what it needed to start.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/PageBench.h"
#include "bench/support/Rounds.h"
#include "tools/page-runner/ChildProcess.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr const char* kMarker = "start: first frame at=";

// Processes by parent, from /proc at the moment.
std::multimap<pid_t, pid_t> processesByParent() {
    std::multimap<pid_t, pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return children;
    }
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The name in parentheses may hold spaces and parentheses: the fields go on after the last ')'.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2) {
            children.emplace(static_cast<pid_t>(parent), pid);
        }
    }
    closedir(proc);
    return children;
}

// The proportional set size of `root` and all its descendants, in MB; negative when unreadable.
double treePssMegabytes(pid_t root) {
    const std::multimap<pid_t, pid_t> children = processesByParent();
    std::vector<pid_t> pending = {root};
    double kilobytes = 0;
    bool any = false;
    // Bounded: a process appears once in the tree, and the tree has no more than /proc lists.
    for (size_t visited = 0; !pending.empty() && visited <= children.size() + 1; ++visited) {
        const pid_t pid = pending.back();
        pending.pop_back();
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("Pss:", 0) == 0) {
                kilobytes += std::atof(line.c_str() + 4);
                any = true;
                break;
            }
        }
        const auto range = children.equal_range(pid);
        for (auto it = range.first; it != range.second; ++it) {
            pending.push_back(it->second);
        }
    }
    return any ? kilobytes / 1024 : -1;
}

double epochMilliseconds() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

struct Start {
    double firstFrameMs = -1;
    double pssMegabytes = -1;
};

// Starts one renderer and watches it until the first frame, then for `settle` more.
Start measureStart(const ChildOptions& options, std::chrono::milliseconds settle, const char* who) {
    Start start;
    const double launched = epochMilliseconds();
    Child child(options);
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    while (child.started() && !child.exited() && std::chrono::steady_clock::now() < deadline) {
        const std::string log = child.errText() + child.outText();
        const size_t at = log.find(kMarker);
        if (at != std::string::npos) {
            start.firstFrameMs = std::atof(log.c_str() + at + std::char_traits<char>::length(kMarker)) - launched;
            if (log.find("webgl=1", at) == std::string::npos) {
                std::fprintf(stderr, "%s: the game got no WebGL context\n", who);
                start.firstFrameMs = -1;
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (start.firstFrameMs >= 0) {
        std::this_thread::sleep_for(settle);
        start.pssMegabytes = child.exited() ? -1 : treePssMegabytes(child.pid());
    }
    child.finish(false, start.pssMegabytes >= 0);
    if (start.firstFrameMs < 0 || start.pssMegabytes < 0) {
        std::fprintf(stderr, "%s: the game did not show its first frame and keep running\n", who);
    }
    return start;
}

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.width = 375;
    options.height = 667;
    options.counts = {{"settle", 1000}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"settle", 0}})) {
        std::fprintf(stderr, "usage: %s [--size WxH] [--rounds R] [--settle MS] [--player PATH]\n", argv[0]);
        return 2;
    }
    const std::string chromium = findChromium();
    if (chromium.empty()) {
        std::fprintf(stderr, "chromium is not installed\n");
        return 1;
    }
    // The probe page first, then the game's own files beside it.
    tavix::bench::PageServer server(TAVIX_SAMPLE_GAME_DIR, {{"/", TAVIX_START_PAGES_DIR}});
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-start-bench");
    const std::chrono::milliseconds settle(options.counts["settle"]);

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/start.html";
    run.width = options.width;
    run.height = options.height;
    run.directory = scratch;
    run.timeout = std::chrono::seconds(60);
    const std::string player = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;

    std::printf("the sample game at %dx%d headless, memory read %d ms after its first frame; %d rounds\n",
                options.width, options.height, options.counts["settle"], options.rounds);
    std::fflush(stdout);
    // [0] the player, [1] Chromium on SwiftShader, [2] Chromium with ANGLE on Mesa.
    const char* names[] = {"tavix-player", "chromium (SwiftShader)", "chromium (ANGLE on Mesa)"};
    std::vector<double> firstFrame[3], pss[3];
    bool failed = false;
    for (int round = 0; round < options.rounds; ++round) {
        for (int side : tavix::bench::roundOrder(3, round)) {
            // A fresh profile each time: nothing cached from the run before.
            std::filesystem::remove_all(scratch + "/chromium-profile");
            ChildOptions child;
            if (side == 0) {
                // The frame count is only a ceiling: the run is ended once measured.
                child = playerOptions(player, run, 100000, false);
            } else {
                run.chromiumGl = side == 1 ? ChromiumGl::SwiftShader : ChromiumGl::AngleOnSystemGl;
                child = chromiumPageOptions(chromium, run);
            }
            child.marker.clear();
            const Start start = measureStart(child, settle, names[side]);
            failed = failed || start.firstFrameMs < 0 || start.pssMegabytes < 0;
            firstFrame[side].push_back(start.firstFrameMs);
            pss[side].push_back(start.pssMegabytes);
        }
    }
    std::filesystem::remove_all(scratch);
    if (failed) {
        return 1;
    }
    // Per round, Chromium's better option: the sooner first frame, the smaller memory.
    std::vector<double> bestFirstFrame, bestPss;
    for (int round = 0; round < options.rounds; ++round) {
        bestFirstFrame.push_back(std::min(firstFrame[1][round], firstFrame[2][round]));
        bestPss.push_back(std::min(pss[1][round], pss[2][round]));
    }
    std::printf("time to first frame, ms\n");
    for (int side = 0; side < 3; ++side) {
        tavix::bench::printSpread(names[side], firstFrame[side], 0);
    }
    tavix::bench::printSpread("player / chromium best", tavix::bench::ratios(firstFrame[0], bestFirstFrame), 2,
                              "at most 0.4");
    std::printf("memory (PSS of every process), MB\n");
    for (int side = 0; side < 3; ++side) {
        tavix::bench::printSpread(names[side], pss[side], 1);
    }
    tavix::bench::printSpread("player / chromium best", tavix::bench::ratios(pss[0], bestPss), 2, "at most 0.4");
    return 0;
}
