// Draws pages/ (moving textured sprites) in tavix-player with direct GL calls, in tavix-player with
// the batched GL path, and in headless Chromium (SwiftShader), for several rounds in turns (each
// renderer goes first in turn), and prints the frame rates and the spread of their ratios.
//
//   bench_webgl_sprites [--sprites N] [--calls-per-sprite K] [--frames N] [--size WxH] [--rounds R]
//
// --sprites 0 measures the empty frame. --calls-per-sprite 0 (the default) draws the sprites in
// shared batches of 1,000 quads (one bufferSubData and one drawElements each); K > 0 draws every
// sprite with K draw calls of its own, each after the uniform that places it.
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
    int sprites = 10000;
    int callsPerSprite = 0;
    int rounds = 5;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        auto number = [&](int& out, int least) { out = std::max(least, std::atoi(argv[++i])); };
        if (argument == "--frames" && hasValue) {
            number(options.frames, 1);
        } else if (argument == "--sprites" && hasValue) {
            number(options.sprites, 0);
        } else if (argument == "--calls-per-sprite" && hasValue) {
            number(options.callsPerSprite, 0);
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
        std::fprintf(
            stderr, "usage: %s [--sprites N] [--calls-per-sprite K] [--frames N] [--size WxH] [--rounds R]\n",
            argv[0]);
        return 2;
    }

    tavix::bench::PageServer server(TAVIX_SPRITE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("tavix-sprite-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(scratch);

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) +
              "/index.html?frames=" + std::to_string(options.frames) +
              "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height) +
              "&sprites=" + std::to_string(options.sprites) +
              "&calls=" + std::to_string(options.callsPerSprite);
    run.width = options.width;
    run.height = options.height;
    run.directory = scratch;
    run.marker = "sprites: fps=";
    run.timeout = std::chrono::seconds(60 + options.frames * 2);

    // The player stops at the page's line; its frame budget only bounds a page that never writes it.
    const int playerFrames = kWarmupFrames + options.frames + 1000;
    const std::string chromium = findChromium();
    const int renderers = chromium.empty() ? 2 : 3;
    const char* names[] = {"tavix-player direct", "tavix-player batched", "chromium (SwiftShader)"};
    std::vector<double> fps[3];

    std::printf("%d sprites, %s, at %dx%d; %d frames measured after %d; %d rounds\n", options.sprites,
                options.callsPerSprite == 0
                    ? "drawn in shared batches of 1000"
                    : (std::to_string(options.callsPerSprite) + " draw call(s) per sprite").c_str(),
                options.width, options.height, options.frames, kWarmupFrames, options.rounds);
    if (chromium.empty()) {
        std::printf("chromium is not installed: only the player's two paths are compared\n");
    }
    std::fflush(stdout);
    bool failed = false;
    for (int round = 0; round < options.rounds; ++round) {
        for (int renderer : tavix::bench::roundOrder(renderers, round)) {
            const PageResult result =
                renderer == 2 ? runInChromium(chromium, run, true)
                              : runInPlayer(TAVIX_PLAYER_BINARY, run, playerFrames, renderer == 1);
            const double rate =
                tavix::bench::pageFramesPerSecond(result, names[renderer], "sprites: fps=", " error=0");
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
    if (renderers == 3) {
        tavix::bench::printSpread("direct / chromium", tavix::bench::ratios(fps[0], fps[2]));
        tavix::bench::printSpread("batched / chromium", tavix::bench::ratios(fps[1], fps[2]));
    }
    return 0;
}
