// Draws pages/masks.html (containers of moving bitmaps, each clipped by a rectangle) in tavix-player
// through the native display list, with three kinds of clip: scroll rectangles on whole pixels,
// mask rectangles of turning containers and mask rectangles at fractional places and scale. Several
// rounds (the kinds take turns to go first); prints the frame rates. --player compares another
// build's player.
//
//   bench_displaylist_masks [--groups G] [--sprites S] [--frames N] [--size WxH] [--rounds R]
//                           [--player PATH] [--windowed 0|1]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/PageBench.h"
#include "bench/support/Rounds.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr int kWarmupFrames = 200;  // as in the page

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"groups", 60}, {"sprites", 20}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"groups", 1}, {"sprites", 1}})) {
        std::fprintf(
            stderr,
            "usage: %s [--groups G] [--sprites S] [--frames N] [--size WxH] [--rounds R] [--player PATH] "
            "[--windowed 0|1]\n",
            argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_STAGE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-mask-bench");
    const std::string player = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;
    const char* kinds[] = {"whole", "turned", "fraction"};
    const char* titles[] = {"scroll rects on whole pixels", "turning mask rects",
                            "scaled mask rects off the grid"};
    std::vector<double> fps[3];
    bool failed = false;
    std::printf("%d groups of %d bitmaps, at %dx%d; %d frames measured after %d; %d rounds\n",
                options.counts["groups"], options.counts["sprites"], options.width, options.height,
                options.frames, kWarmupFrames, options.rounds);
    std::fflush(stdout);
    for (int round = 0; round < options.rounds && !failed; ++round) {
        for (int kind : tavix::bench::roundOrder(3, round)) {
            PageRun run;
            run.url = "http://127.0.0.1:" + std::to_string(server.port()) +
                      "/masks.html?clip=" + kinds[kind] +
                      "&groups=" + std::to_string(options.counts["groups"]) +
                      "&sprites=" + std::to_string(options.counts["sprites"]) +
                      "&frames=" + std::to_string(options.frames) +
                      "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height);
            run.width = options.width;
            run.height = options.height;
            run.directory = scratch;
            run.marker = "masks: fps=";
            run.timeout = std::chrono::seconds(120 + options.frames * 2);
            if (options.windowed && (run.display = tavix::bench::windowDisplay()).empty()) {
                return 1;
            }
            const PageResult result = runInPlayer(player, run, kWarmupFrames + options.frames + 2000, false);
            const double rate =
                tavix::bench::pageFramesPerSecond(result, titles[kind], "masks: fps=", " error=0");
            failed = failed || rate < 0;
            fps[kind].push_back(rate);
        }
    }
    std::filesystem::remove_all(scratch);
    if (failed) {
        return 1;
    }
    std::printf("frames/s\n");
    for (int kind = 0; kind < 3; ++kind) {
        tavix::bench::printSpread(titles[kind], fps[kind], 1);
    }
    return 0;
}
