// Starts the sample game (resources/sample-game, served on 127.0.0.1 with a probe of its first
// frame) in tavix-player and in Chromium (each of its software GL options), headless, for several
// rounds in turns, and prints the time from starting the program to the game's first drawn frame
// and the memory then in use (the proportional set size of the program and every process it
// started; beside it the unshared part and its private dirty share), with their ratios against
// Chromium's better option of each round.
//
//   bench_sample_game_start [--size WxH] [--rounds R] [--settle MS] [--player PATH]
//
// --settle waits that many ms after the first frame before the memory is read (default 1000), so
// what a game holds while it runs counts, not only what it needed to start.
//
// Both sides compile their shaders through the software GL's disk cache, which is cold after a
// build or for shaders nobody ran before: the sides share a cache folder of the benchmark's own,
// and a first round of each fills it and is not counted, so every counted round starts warm.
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

// Memory of `root` and all its descendants, in MB, from each one's smaps_rollup: the proportional
// set size, and the unshared part (USS: private clean + private dirty) with its dirty share apart.
// PSS swings with how many other processes map the same library pages at the moment (the software
// GL's compiler library is large); the private dirty pages are the process's own, whoever else runs.
struct TreeMemory {
    double pss = -1;
    double uss = -1;
    double privateDirty = -1;
};

TreeMemory treeMemory(pid_t root) {
    const std::multimap<pid_t, pid_t> children = processesByParent();
    std::vector<pid_t> pending = {root};
    double pss = 0, privateClean = 0, privateDirty = 0;
    bool any = false;
    const auto field = [](const std::string& line, const char* name, double& sum) {
        const size_t length = std::char_traits<char>::length(name);
        if (line.compare(0, length, name) == 0) {
            sum += std::atof(line.c_str() + length);
            return true;
        }
        return false;
    };
    // Bounded: a process appears once in the tree, and the tree has no more than /proc lists.
    for (size_t visited = 0; !pending.empty() && visited <= children.size() + 1; ++visited) {
        const pid_t pid = pending.back();
        pending.pop_back();
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(in, line)) {
            any = field(line, "Pss:", pss) || any;
            field(line, "Private_Clean:", privateClean);
            field(line, "Private_Dirty:", privateDirty);
        }
        const auto range = children.equal_range(pid);
        for (auto it = range.first; it != range.second; ++it) {
            pending.push_back(it->second);
        }
    }
    TreeMemory memory;
    if (any) {
        memory.pss = pss / 1024;
        memory.uss = (privateClean + privateDirty) / 1024;
        memory.privateDirty = privateDirty / 1024;
    }
    return memory;
}

double epochMilliseconds() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

struct Start {
    double firstFrameMs = -1;
    TreeMemory memory;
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
        if (!child.exited()) {
            start.memory = treeMemory(child.pid());
        }
    }
    child.finish(false, start.memory.pss >= 0);
    if (start.firstFrameMs < 0 || start.memory.pss < 0) {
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
    run.environment = {{"MESA_SHADER_CACHE_DIR", scratch + "/shader-cache"}};
    const std::string player = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;

    std::printf(
        "the sample game at %dx%d headless, memory read %d ms after its first frame; %d rounds after"
        " one that warms the shader cache\n",
        options.width, options.height, options.counts["settle"], options.rounds);
    std::fflush(stdout);
    // [0] the player, [1] Chromium on SwiftShader, [2] Chromium with ANGLE on Mesa.
    const char* names[] = {"tavix-player", "chromium (SwiftShader)", "chromium (ANGLE on Mesa)"};
    std::vector<double> firstFrame[3], pss[3], uss[3], privateDirty[3];
    bool failed = false;
    // Round -1 warms the shader cache and is not counted.
    for (int round = -1; round < options.rounds; ++round) {
        for (int side : tavix::bench::roundOrder(3, round + 1)) {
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
            const Start start =
                measureStart(child, round < 0 ? std::chrono::milliseconds(0) : settle, names[side]);
            failed = failed || start.firstFrameMs < 0 || start.memory.pss < 0;
            if (round < 0) {
                continue;
            }
            firstFrame[side].push_back(start.firstFrameMs);
            pss[side].push_back(start.memory.pss);
            uss[side].push_back(start.memory.uss);
            privateDirty[side].push_back(start.memory.privateDirty);
        }
    }
    std::filesystem::remove_all(scratch);
    if (failed) {
        return 1;
    }
    // Per round, Chromium's better option: the sooner first frame, the smaller memory.
    const auto best = [&options](const std::vector<double>* values) {
        std::vector<double> least;
        for (int round = 0; round < options.rounds; ++round) {
            least.push_back(std::min(values[1][round], values[2][round]));
        }
        return least;
    };
    const auto report = [&](const char* title, const std::vector<double>* values, int digits, const char* goal) {
        std::printf("%s\n", title);
        for (int side = 0; side < 3; ++side) {
            tavix::bench::printSpread(names[side], values[side], digits);
        }
        tavix::bench::printSpread("player / chromium best", tavix::bench::ratios(values[0], best(values)), 2, goal);
    };
    report("time to first frame, ms", firstFrame, 0, "at most 0.4");
    report("memory (PSS of every process), MB", pss, 1, "at most 0.4");
    report("unshared memory (USS: private clean + dirty of every process), MB", uss, 1, "");
    report("private dirty memory of every process, MB", privateDirty, 1, "");
    return 0;
}
