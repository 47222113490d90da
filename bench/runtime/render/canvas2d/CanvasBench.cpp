// Draws pages/ (moving filled and stroked paths and text runs on a 2D canvas) in tavix-player with
// direct calls, in tavix-player with the batched path, and in headless Chromium: with its software
// canvas (what Chromium uses on a machine without a GPU, and its fastest here) and, unless
// --gl-canvas 0, with its canvas drawn through GL (on SwiftShader here, as the player's goes through
// llvmpipe; about a tenth of the software canvas's rate, so it makes a run several times longer).
// Several rounds in turns (each renderer goes first in turn); prints the frame rates and the spread
// of their ratios. The page reads one pixel back when its clock starts and stops, so every rate
// counts frames drawn; --sync 0 measures frames issued.
//
// --clips N draws the first N groups of 100 paths each inside a clip (discs and whole-pixel rectangles
// in turn); --blends N draws N 16-pixel squares with "multiply" after the paths.
//
//   bench_canvas2d [--paths N] [--texts M] [--clips N] [--blends N] [--frames N] [--size WxH] [--rounds R]
//                  [--sync 0|1]
//                  [--gl-canvas 0|1] [--player PATH]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/PageBench.h"
#include "bench/support/Rounds.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr int kWarmupFrames = 30;  // as in the page

enum Renderer { kDirect, kBatched, kSoftware, kGL, kRenderers };
constexpr const char* kNames[kRenderers] = {"tavix-player direct", "tavix-player batched",
                                            "chromium software canvas", "chromium GL canvas"};

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"paths", 5000}, {"texts", 2000}, {"clips", 0}, {"blends", 0}, {"sync", 1}, {"gl-canvas", 1}};
    if (!tavix::bench::parsePageBenchOptions(
            argc, argv, options,
            {{"paths", 0}, {"texts", 0}, {"clips", 0}, {"blends", 0}, {"sync", 0}, {"gl-canvas", 0}})) {
        std::fprintf(stderr,
                     "usage: %s [--paths N] [--texts M] [--clips N] [--blends N] [--frames N] [--size WxH] "
                     "[--rounds R] "
                     "[--sync 0|1] "
                     "[--gl-canvas 0|1] [--windowed 0|1] [--player PATH]\n",
                     argv[0]);
        return 2;
    }
    const int paths = options.counts["paths"], texts = options.counts["texts"];
    const bool sync = options.counts["sync"] != 0;
    tavix::bench::PageServer server(TAVIX_CANVAS2D_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-canvas2d-bench");

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) +
              "/index.html?frames=" + std::to_string(options.frames) +
              "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height) +
              "&paths=" + std::to_string(paths) + "&texts=" + std::to_string(texts) +
              "&clips=" + std::to_string(options.counts["clips"]) +
              "&blends=" + std::to_string(options.counts["blends"]) +
              "&sync=" + std::to_string(sync ? 1 : 0);
    run.width = options.width;
    run.height = options.height;
    run.directory = scratch;
    run.marker = "canvas2d: fps=";
    // Chromium's GL canvas on SwiftShader draws this page at about one frame a second.
    run.timeout = std::chrono::seconds(120 + (kWarmupFrames + options.frames) * 4);
    if (options.windowed && (run.display = tavix::bench::windowDisplay()).empty()) {
        return 1;
    }
    PageRun software = run;
    software.browserSwitches = {"--disable-accelerated-2d-canvas"};

    // The player stops at the page's line; its frame budget only bounds a page that never writes it.
    const int playerFrames = kWarmupFrames + options.frames + 1000;
    const std::string player = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;
    const std::string chromium = findChromium();
    const int renderers = chromium.empty() ? kSoftware : options.counts["gl-canvas"] ? kRenderers : kGL;

    std::printf("%d paths (%d groups clipped), %d multiply squares and %d text runs a frame at %dx%d; %d frames "
                "measured after %d%s; %d rounds\n",
                paths, options.counts["clips"], options.counts["blends"], texts, options.width, options.height, options.frames, kWarmupFrames,
                sync ? ", all drawn" : ", issued (no read-back)", options.rounds);
    if (chromium.empty()) {
        std::printf("chromium is not installed: only the player's two paths are compared\n");
    }
    std::fflush(stdout);
    std::vector<double> fps[kRenderers];
    bool failed = false;
    for (int round = 0; round < options.rounds; ++round) {
        for (int renderer : tavix::bench::roundOrder(renderers, round)) {
            const PageResult result = renderer == kGL         ? runInChromium(chromium, run, true)
                                      : renderer == kSoftware ? runInChromium(chromium, software, true)
                                                              : runInPlayer(player, run, playerFrames,
                                                                            renderer == kBatched);
            const double rate = tavix::bench::pageFramesPerSecond(result, kNames[renderer], "canvas2d: fps=");
            failed = failed || rate < 0;
            fps[renderer].push_back(rate);
        }
    }
    std::filesystem::remove_all(scratch);
    if (failed) {
        return 1;
    }

    std::printf("frames/s\n");
    for (int renderer = 0; renderer < renderers; ++renderer) {
        tavix::bench::printSpread(kNames[renderer], fps[renderer], 1);
    }
    std::printf("ratios, per round\n");
    tavix::bench::printSpread("batched / direct", tavix::bench::ratios(fps[kBatched], fps[kDirect]));
    for (int peer = kSoftware; peer < renderers; ++peer) {
        const std::string name = peer == kSoftware ? "chromium software" : "chromium GL";
        tavix::bench::printSpread("direct / " + name, tavix::bench::ratios(fps[kDirect], fps[peer]), 2, ">= 1");
        tavix::bench::printSpread("batched / " + name, tavix::bench::ratios(fps[kBatched], fps[peer]), 2, ">= 1");
    }
    return 0;
}
