// Draws pages/ (a stage of moving bitmaps, then one of moving text labels) in tavix-player three
// ways: through the native display list, through WebGL direct calls and through the batched GL
// path, for several rounds in turns (each way goes first in turn), and prints the frame rates and
// the spread of their ratios.
//
// --bitmap S sets the bitmaps' size in pixels (2 makes fill negligible, leaving the costs of the
// script, the bindings and the display list); --grid 1 puts every bitmap on whole pixels (both
// ways); --windowed 1 shows the player in a window of a private Xvfb; --player PATH adds another
// build's tavix-player drawing through its native display list, in the same rounds (builds
// compared on a machine whose load changes); --texts 0 leaves the text labels out.
//
// Besides the frame rates it prints the CPU time of the player's threads over the measured frames,
// a frame: its main thread (script, render walk, and the GL driver's work when it runs there), the
// GL driver's own thread and the software rasteriser's threads.
//
//   bench_displaylist_stage [--sprites N] [--bitmap S] [--grid 0|1] [--texts N] [--frames N] [--size WxH]
//                           [--rounds R] [--windowed 0|1] [--player PATH]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/PageBench.h"
#include "bench/support/Rounds.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr int kWarmupFrames = 300;  // as in the page
// Frames the player may run besides the page's: it counts frames while the page still builds its
// stage, which on a loaded machine took longer than 2,000 of them. The page's result line ends
// the run in any case.
constexpr int kSpareFrames = 20000;

// CPU milliseconds a measured frame by kind of thread: main, GL driver thread, rasteriser, rest.
enum ThreadKind { kMainThread, kGlThread, kRasterThreads, kOtherThreads, kThreadKinds };

ThreadKind kindOf(const ThreadTime& thread) {
    if (thread.main) {
        return kMainThread;
    }
    // Mesa names its threaded-dispatch thread after the program ("tavix-play:gl0").
    if (thread.name.find(":gl") != std::string::npos) {
        return kGlThread;
    }
    return thread.name.rfind("llvmpipe-", 0) == 0 ? kRasterThreads : kOtherThreads;
}

// The run's CPU milliseconds a measured frame by kind; false when the page's marks were not seen.
bool frameCpu(const PageResult& result, int frames, double (&out)[kThreadKinds]) {
    const auto& marks = result.child.cpuAtMarks;
    if (marks.size() != 2 || marks[0].empty() || marks[1].empty() || frames <= 0) {
        return false;
    }
    std::fill(std::begin(out), std::end(out), 0.0);
    for (const ThreadTime& thread : threadTimesBetween(marks[0], marks[1])) {
        out[kindOf(thread)] += thread.seconds * 1000 / frames;
    }
    return true;
}

// One scene in the three ways; false when a run failed.
bool measure(const tavix::bench::PageBenchOptions& options, int port, const std::string& scratch,
             const std::string& scene, const char* title, const std::string& goal) {
    // The fourth way, when asked for: another build's native display list.
    const char* names[] = {"native display list", "webgl direct", "webgl batched", "other build's native"};
    const int ways = options.player.empty() ? 3 : 4;
    std::vector<double> fps[4];
    std::vector<double> cpu[4][kThreadKinds];
    bool failed = false;
    std::printf("%s, at %dx%d; %d frames measured after %d; %d rounds\n", title, options.width,
                options.height, options.frames, kWarmupFrames, options.rounds);
    std::fflush(stdout);
    for (int round = 0; round < options.rounds; ++round) {
        for (int way : tavix::bench::roundOrder(ways, round)) {
            const bool native = way == 0 || way == 3;
            PageRun run;
            run.url = "http://127.0.0.1:" + std::to_string(port) + "/index.html?" + scene +
                      "&mode=" + (native ? "native" : "webgl") + "&frames=" + std::to_string(options.frames) +
                      "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height);
            run.width = options.width;
            run.height = options.height;
            run.directory = scratch;
            run.marker = "stage: fps=";
            run.cpuMarks = {"stage: warm", "stage: fps="};
            run.timeout = std::chrono::seconds(120 + options.frames * 2);
            if (options.windowed && (run.display = tavix::bench::windowDisplay()).empty()) {
                return false;
            }
            const PageResult result =
                runInPlayer(way == 3 ? options.player : std::string(TAVIX_PLAYER_BINARY), run,
                            kWarmupFrames + options.frames + kSpareFrames, way == 2);
            const double rate =
                tavix::bench::pageFramesPerSecond(result, names[way], "stage: fps=", " error=0");
            failed = failed || rate < 0;
            fps[way].push_back(rate);
            double frameMs[kThreadKinds];
            if (frameCpu(result, options.frames, frameMs)) {
                for (int kind = 0; kind < kThreadKinds; ++kind) {
                    cpu[way][kind].push_back(frameMs[kind]);
                }
            }
        }
    }
    if (failed) {
        return false;
    }
    std::printf("frames/s\n");
    for (int way = 0; way < ways; ++way) {
        tavix::bench::printSpread(names[way], fps[way], 1);
    }
    std::printf("CPU ms a measured frame, by thread\n");
    const char* kinds[] = {"main thread", "GL thread", "rasteriser threads", "other threads"};
    for (int way = 0; way < ways; ++way) {
        for (int kind = 0; kind < kThreadKinds; ++kind) {
            if (!cpu[way][kind].empty()) {
                tavix::bench::printSpread(std::string(names[way]) + ": " + kinds[kind], cpu[way][kind], 2);
            }
        }
    }
    std::printf("ratios, per round\n");
    tavix::bench::printSpread("native / direct", tavix::bench::ratios(fps[0], fps[1]), 2, goal);
    tavix::bench::printSpread("native / batched", tavix::bench::ratios(fps[0], fps[2]));
    tavix::bench::printSpread("batched / direct", tavix::bench::ratios(fps[2], fps[1]));
    if (ways == 4) {
        tavix::bench::printSpread("other build's native / direct", tavix::bench::ratios(fps[3], fps[1]), 2);
        tavix::bench::printSpread("native / other build's native", tavix::bench::ratios(fps[0], fps[3]), 2);
        // The main thread's own work, round by round: what a change to the display list's walk or
        // executor moves, with less of the machine's load in it than the frame rate has.
        tavix::bench::printSpread("main thread CPU: native / other build's",
                                  tavix::bench::ratios(cpu[0][kMainThread], cpu[3][kMainThread]), 2);
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"sprites", 10000}, {"bitmap", 16}, {"grid", 0}, {"texts", 500}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options,
                                             {{"sprites", 1}, {"bitmap", 1}, {"grid", 0}, {"texts", 0}})) {
        std::fprintf(
            stderr,
            "usage: %s [--sprites N] [--bitmap S] [--grid 0|1] [--texts N] [--frames N] [--size WxH] "
            "[--rounds R] [--windowed 0|1] [--player PATH]\n",
            argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_STAGE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-stage-bench");
    const bool sprites = measure(options, server.port(), scratch,
                                 "sprites=" + std::to_string(options.counts["sprites"]) +
                                     "&bitmap=" + std::to_string(options.counts["bitmap"]) +
                                     "&grid=" + std::to_string(options.counts["grid"]),
                                 (std::to_string(options.counts["sprites"]) + " bitmaps of " +
                                  std::to_string(options.counts["bitmap"]) + " pixels" +
                                  (options.counts["grid"] ? " on whole pixels" : ""))
                                     .c_str(),
                                 ">= 1.5");
    const bool texts =
        options.counts["texts"] == 0 ||
        measure(options, server.port(), scratch, "texts=" + std::to_string(options.counts["texts"]),
                (std::to_string(options.counts["texts"]) + " text labels").c_str(), "");
    std::filesystem::remove_all(scratch);
    return sprites && texts ? 0 : 1;
}
