// Draws a PixiJS 7 scene of moving sprites (pixi-pages/, the engine installed from npm in
// tests/engines) in tavix-player with direct GL calls, in tavix-player with the batched GL path,
// and in headless Chromium driven over the DevTools protocol, for 5,000 and 20,000 sprites of 32
// pixels, several rounds in turns (each renderer goes first in turn), and prints the frame rates
// and the spread of their ratios.
//
//   bench_pixi_sprites [--frames N] [--size WxH] [--rounds R]
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/PageBench.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr int kWarmupFrames = 10;

struct Scene {
    int sprites;
    const char* name;
};

const Scene kScenes[] = {{5000, "5,000"}, {20000, "20,000"}};

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.frames = 30;
    options.rounds = 3;
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {})) {
        std::fprintf(stderr, "usage: %s [--frames N] [--size WxH] [--rounds R]\n", argv[0]);
        return 2;
    }
    if (!std::filesystem::exists(TAVIX_ENGINES_DIR "/node_modules/pixi.js/dist/pixi.min.js")) {
        std::fprintf(stderr, "PixiJS is not installed: run scripts/install-engines\n");
        return 1;
    }
    tavix::bench::PageServer server(TAVIX_PIXI_PAGES_DIR, {{"/engines", TAVIX_ENGINES_DIR}});
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-pixi-bench");

    tavix::bench::PageMeasure measure;
    measure.playerBinary = TAVIX_PLAYER_BINARY;
    measure.chromium = findChromium();
    measure.prefix = "pixi: fps=";
    measure.required = " error=0";
    measure.playerFrames = kWarmupFrames + options.frames + 1000;
    measure.rounds = options.rounds;
    measure.devTools = true;

    std::printf("PixiJS 7 sprites at %dx%d; %d frames measured after %d; %d rounds\n", options.width,
                options.height, options.frames, kWarmupFrames, options.rounds);
    if (measure.chromium.empty()) {
        std::printf("chromium is not installed: only the player's two paths are compared\n");
    }
    bool failed = false;
    for (const Scene& scene : kScenes) {
        PageRun run;
        run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.html?frames=" +
                  std::to_string(options.frames) + "&warmup=" + std::to_string(kWarmupFrames) +
                  "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height) +
                  "&sprites=" + std::to_string(scene.sprites);
        run.width = options.width;
        run.height = options.height;
        run.directory = scratch;
        run.marker = measure.prefix;
        // Only a guard against a page that hangs: software GL draws 20,000 sprites at a few frames a second.
        run.timeout = std::chrono::seconds(300 + 10 * (kWarmupFrames + options.frames));
        std::printf("\n%s sprites\n", scene.name);
        std::fflush(stdout);
        const tavix::bench::RendererRates rates = tavix::bench::measureRenderers(run, measure);
        failed = failed || rates.failed;
        tavix::bench::printRates(rates);
    }
    std::filesystem::remove_all(scratch);
    return failed ? 1 : 0;
}
