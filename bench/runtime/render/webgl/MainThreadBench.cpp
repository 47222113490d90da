// The player's main-thread CPU time per frame on pages/ (moving sprites), direct GL calls against
// the batched GL path, in rounds that take turns to go first. The main thread runs the script, the
// bindings and the batch's encoding; GL itself runs on the driver's threads, so this is the cost
// that is ours whatever the GL. The clock is the thread's scheduler account, read when the page logs
// the start and the end of its measured frames (polled every millisecond).
//
//   bench_webgl_main_thread [--sprites N] [--calls-per-sprite K] [--frames N] [--size WxH] [--rounds R]
//                           [--player PATH]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/PageBench.h"
#include "bench/support/Rounds.h"
#include "tools/page-runner/ChildProcess.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr int kWarmupFrames = 30;  // as in the page

// CPU seconds the process's main thread has used, or negative when it cannot be read.
double mainThreadSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = -1;
    in >> nanoseconds;
    return in ? nanoseconds / 1e9 : -1;
}

// Main-thread milliseconds per measured frame, or negative when the run failed.
double cpuPerFrame(const std::string& player, const PageRun& run, int frames, bool batched) {
    Child child(playerOptions(player, run, kWarmupFrames + frames + 1000, batched));
    const auto deadline = std::chrono::steady_clock::now() + run.timeout;
    double begin = -1;
    double end = -1;
    while (child.started() && !child.exited() && std::chrono::steady_clock::now() < deadline) {
        const std::string log = child.errText();
        if (begin < 0 && log.find("sprites: measuring") != std::string::npos) {
            begin = mainThreadSeconds(child.pid());
        }
        if (begin >= 0 && log.find("sprites: fps=") != std::string::npos) {
            end = mainThreadSeconds(child.pid());
            if (log.find(" error=0") == std::string::npos) {
                end = -1;
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    child.finish(false, end >= 0);
    if (begin < 0 || end < begin) {
        std::fprintf(stderr, "%s: the page did not finish its measured frames\n", batched ? "batched" : "direct");
        return -1;
    }
    return (end - begin) * 1000 / frames;
}

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.frames = 300;
    options.counts = {{"sprites", 2000}, {"calls-per-sprite", 1}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"sprites", 0}, {"calls-per-sprite", 0}})) {
        std::fprintf(stderr,
                     "usage: %s [--sprites N] [--calls-per-sprite K] [--frames N] [--size WxH] [--rounds R] "
                     "[--player PATH]\n",
                     argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_SPRITE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const int sprites = options.counts["sprites"], calls = options.counts["calls-per-sprite"];
    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.html?frames=" +
              std::to_string(options.frames) + "&width=" + std::to_string(options.width) +
              "&height=" + std::to_string(options.height) + "&sprites=" + std::to_string(sprites) +
              "&calls=" + std::to_string(calls) + "&sync=1";
    run.width = options.width;
    run.height = options.height;
    run.directory = tavix::bench::makeScratchFolder("tavix-main-thread-bench");
    run.timeout = std::chrono::seconds(60 + options.frames * 2);
    const std::string player = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;

    std::printf("%d sprites, %d draw call(s) each, at %dx%d headless; %d frames measured after %d; %d rounds\n",
                sprites, calls, options.width, options.height, options.frames, kWarmupFrames, options.rounds);
    std::fflush(stdout);
    std::vector<double> cpu[2];  // [0] direct, [1] batched
    bool failed = false;
    for (int round = 0; round < options.rounds; ++round) {
        for (int side : tavix::bench::roundOrder(2, round)) {
            const double ms = cpuPerFrame(player, run, options.frames, side == 1);
            failed = failed || ms < 0;
            cpu[side].push_back(ms);
        }
    }
    std::filesystem::remove_all(run.directory);
    if (failed) {
        return 1;
    }
    std::printf("main-thread CPU per frame, ms\n");
    tavix::bench::printSpread("direct", cpu[0], 3);
    tavix::bench::printSpread("batched", cpu[1], 3);
    tavix::bench::printSpread("batched / direct", tavix::bench::ratios(cpu[1], cpu[0]), 2, "at most 0.5");
    return 0;
}
