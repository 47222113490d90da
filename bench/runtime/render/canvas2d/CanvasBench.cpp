// Draws pages/ (moving filled and stroked paths and text runs on a 2D canvas) in tavix-player with
// direct calls, in tavix-player with the batched path, and in headless Chromium twice: with its
// canvas drawn through GL (on SwiftShader here, as the player's goes through llvmpipe) and with its
// software canvas (what Chromium uses on a machine without a GPU, and its fastest here). Several
// rounds in turns (each renderer goes first in turn); prints the frame rates and the spread of
// their ratios.
//
//   bench_canvas2d [--paths N] [--texts M] [--frames N] [--size WxH] [--rounds R]
#include <unistd.h>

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

constexpr int kWarmupFrames = 30;  // as in the page

struct Options {
    int frames = 120;
    int width = 800;
    int height = 600;
    int paths = 5000;
    int texts = 2000;
    int rounds = 5;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        auto number = [&](int& out, int least) { out = std::max(least, std::atoi(argv[++i])); };
        if (argument == "--frames" && hasValue) {
            number(options.frames, 1);
        } else if (argument == "--paths" && hasValue) {
            number(options.paths, 0);
        } else if (argument == "--texts" && hasValue) {
            number(options.texts, 0);
        } else if (argument == "--rounds" && hasValue) {
            number(options.rounds, 1);
        } else if (argument == "--size" && hasValue &&
                   std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2 &&
                   options.width > 0 && options.height > 0) {
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--paths N] [--texts M] [--frames N] [--size WxH] [--rounds R]\n",
                     argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_CANVAS2D_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("tavix-canvas2d-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(scratch);

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) +
              "/index.html?frames=" + std::to_string(options.frames) +
              "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height) +
              "&paths=" + std::to_string(options.paths) + "&texts=" + std::to_string(options.texts);
    run.width = options.width;
    run.height = options.height;
    run.directory = scratch;
    run.marker = "canvas2d: fps=";
    // Chromium's GL canvas on SwiftShader draws this page at about one frame a second.
    run.timeout = std::chrono::seconds(120 + (kWarmupFrames + options.frames) * 4);

    // The player stops at the page's line; its frame budget only bounds a page that never writes it.
    const int playerFrames = kWarmupFrames + options.frames + 1000;
    const std::string chromium = findChromium();
    const int renderers = chromium.empty() ? 2 : 4;
    const char* names[] = {"tavix-player direct", "tavix-player batched", "chromium GL canvas",
                           "chromium software canvas"};
    std::vector<double> fps[4];
    PageRun software = run;
    software.browserSwitches = {"--disable-accelerated-2d-canvas"};

    std::printf("%d paths and %d text runs a frame at %dx%d; %d frames measured after %d; %d rounds\n",
                options.paths, options.texts, options.width, options.height, options.frames, kWarmupFrames,
                options.rounds);
    if (chromium.empty()) {
        std::printf("chromium is not installed: only the player's two paths are compared\n");
    }
    std::fflush(stdout);
    bool failed = false;
    for (int round = 0; round < options.rounds; ++round) {
        for (int renderer : tavix::bench::roundOrder(renderers, round)) {
            const PageResult result =
                renderer == 2   ? runInChromium(chromium, run, true)
                : renderer == 3 ? runInChromium(chromium, software, true)
                                : runInPlayer(TAVIX_PLAYER_BINARY, run, playerFrames, renderer == 1);
            const double rate = tavix::bench::pageFramesPerSecond(result, names[renderer], "canvas2d: fps=");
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
        tavix::bench::printSpread(names[renderer], fps[renderer], 1);
    }
    std::printf("ratios, per round\n");
    tavix::bench::printSpread("batched / direct", tavix::bench::ratios(fps[1], fps[0]));
    if (renderers == 4) {
        tavix::bench::printSpread("direct / chromium GL", tavix::bench::ratios(fps[0], fps[2]), 2, ">= 1");
        tavix::bench::printSpread("batched / chromium GL", tavix::bench::ratios(fps[1], fps[2]), 2, ">= 1");
        tavix::bench::printSpread("direct / chromium software", tavix::bench::ratios(fps[0], fps[3]), 2,
                                  ">= 1");
        tavix::bench::printSpread("batched / chromium software", tavix::bench::ratios(fps[1], fps[3]), 2,
                                  ">= 1");
    }
    return 0;
}
