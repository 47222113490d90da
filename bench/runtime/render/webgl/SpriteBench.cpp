// Draws pages/ (moving textured sprites) in tavix-player with direct GL calls, in tavix-player with
// the batched GL path, and in Chromium with each of its software GL options (SwiftShader; ANGLE on
// Mesa), for several rounds in turns (each renderer goes first in turn), and prints the frame rates,
// the frame times and the spread of their ratios against Chromium's faster option of each round.
// Headless by default; --windowed 1 shows every renderer in a window of a private Xvfb; --windowed 2
// shows only the player, in a window and headless in turns, and gives the ratio of the two and
// what the player's threads did a frame (the main thread's CPU time and its waits, the present
// thread's copy): numbers a loaded machine changes far less than the frame rates.
//
//   bench_webgl_sprites [--sprites N] [--calls-per-sprite K] [--frames N] [--size WxH] [--rounds R]
//                       [--sync 0|1|2] [--windowed 0|1|2] [--player PATH]
//
// --sprites 0 measures the empty frame. --calls-per-sprite 0 (the default) draws the sprites in
// shared batches of 1,000 quads (one bufferSubData and one drawElements each); K > 0 draws every
// sprite with K draw calls of its own, each after the uniform that places it. The page reads one
// pixel back at both ends of the measured frames, so the rate counts frames drawn: Chromium's GL
// process runs hundreds of frames behind the page's animation frames otherwise. --sync 0 measures
// without the read-backs (frames issued); --sync 2 reads one back every frame, so the page's frame
// times (p50, p99) are those of frames drawn.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/PageBench.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr int kWarmupFrames = 30;  // as in the page

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"sprites", 10000}, {"calls-per-sprite", 0}, {"sync", 1}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options,
                                             {{"sprites", 0}, {"calls-per-sprite", 0}, {"sync", 0}})) {
        std::fprintf(stderr,
                     "usage: %s [--sprites N] [--calls-per-sprite K] [--frames N] [--size WxH] [--rounds R] "
                     "[--sync 0|1|2] [--windowed 0|1|2] [--player PATH]\n",
                     argv[0]);
        return 2;
    }

    const int sprites = options.counts["sprites"], calls = options.counts["calls-per-sprite"];
    const int sync = std::min(options.counts["sync"], 2);
    tavix::bench::PageServer server(TAVIX_SPRITE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-sprite-bench");

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) +
              "/index.html?frames=" + std::to_string(options.frames) +
              "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height) +
              "&sprites=" + std::to_string(sprites) + "&calls=" + std::to_string(calls) +
              "&sync=" + std::to_string(sync);
    run.width = options.width;
    run.height = options.height;
    run.directory = scratch;
    run.marker = "sprites: fps=";
    run.timeout = std::chrono::seconds(60 + options.frames * 2);

    tavix::bench::PageMeasure measure;
    measure.playerBinary = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;
    measure.chromium = findChromium();
    measure.prefix = "sprites: fps=";
    measure.required = " error=0";
    measure.playerFrames = kWarmupFrames + options.frames + 1000;
    measure.rounds = options.rounds;
    measure.windowed = options.windowed == 1;

    std::printf("%d sprites, %s, at %dx%d%s; %d frames measured after %d%s; %d rounds\n", sprites,
                calls == 0 ? "drawn in shared batches of 1000"
                           : (std::to_string(calls) + " draw call(s) per sprite").c_str(),
                options.width, options.height,
                options.windowed == 2 ? " in a window and headless"
                : options.windowed    ? " in windows"
                                      : " headless",
                options.frames, kWarmupFrames,
                sync == 2 ? ", each drawn"
                : sync    ? ", all drawn"
                          : ", issued (no read-back)",
                options.rounds);
    if (options.windowed == 2) {
        // The page logs its first mark as the measured frames start (its last is the result line).
        run.cpuMarks = {"sprites: measuring", run.marker};
        measure.measuredFrames = options.frames;
        std::fflush(stdout);
        const bool measured = tavix::bench::compareWindowedWithHeadless(run, measure, "at least 0.8");
        std::filesystem::remove_all(scratch);
        return measured ? 0 : 1;
    }
    if (measure.chromium.empty()) {
        std::printf("chromium is not installed: only the player's two paths are compared\n");
    }
    std::fflush(stdout);
    const tavix::bench::RendererRates rates = tavix::bench::measureRenderers(run, measure);
    std::filesystem::remove_all(scratch);
    if (rates.failed) {
        return 1;
    }
    tavix::bench::printRates(rates);
    return 0;
}
