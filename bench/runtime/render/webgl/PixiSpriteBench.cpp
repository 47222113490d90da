// Draws a PixiJS 7 scene of moving sprites (pixi-pages/, the engine installed from npm in
// tests/engines) in tavix-player with direct GL calls, in tavix-player with the batched GL path,
// and in Chromium (each of its software GL options) driven over the DevTools protocol, for 5,000 and 20,000 sprites, small
// (32 pixels) and large (128 pixels), several rounds in turns (each renderer goes first in turn),
// and prints the frame rates and the spread of their ratios. --sprites N and --scale S pick one
// count or size (0, the default: all); --player PATH measures another build's player. The page reads
// a pixel back when the clock starts and stops, so the rates count drawn frames; --sync 0 leaves the
// reads out (a browser then reports the rate of its animation callbacks, which run ahead of drawing);
// --sync 2 reads one back every frame, so the frame times (p50, p99) are those of frames drawn.
//
//   bench_pixi_sprites [--frames N] [--size WxH] [--rounds R] [--sprites N] [--scale S] [--sync 0|1|2]
//                      [--windowed 0|1] [--player PATH]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/PageBench.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

struct Scene {
    int sprites;
    int scale;   // of the 32-pixel picture
    int frames;  // measured, unless --frames says otherwise
    int warmup;  // frames before (the script's code gets compiled)
    const char* name;
};

// Small sprites: enough frames before the clock for the script engines to compile the engine's hot
// code at their top tiers, and enough after it that a late compile or collection is a small share.
// Software GL fills the sprites' pixels with the engine's multi-texture shader, so even small
// sprites take tens of ms a frame; large ones cover the view many times over and take seconds a
// frame: fewer frames (filling, not script, takes their time).
const Scene kScenes[] = {{5000, 1, 60, 30, "5,000 small (32 px)"},
                         {20000, 1, 30, 20, "20,000 small (32 px)"},
                         {5000, 4, 8, 4, "5,000 large (128 px)"},
                         {20000, 4, 4, 2, "20,000 large (128 px)"}};

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.frames = 0;  // each scene's own
    options.rounds = 3;
    options.counts = {{"sprites", 0}, {"scale", 0}, {"sync", 1}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options,
                                             {{"sprites", 0}, {"scale", 0}, {"sync", 0}})) {
        std::fprintf(
            stderr,
            "usage: %s [--frames N] [--size WxH] [--rounds R] [--sprites N] [--scale S] [--sync 0|1|2] "
            "[--windowed 0|1] [--player PATH]\n",
            argv[0]);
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
    measure.playerBinary = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;
    measure.chromium = findChromium();
    measure.prefix = "pixi: fps=";
    measure.required = " error=0";
    measure.rounds = options.rounds;
    measure.windowed = options.windowed;
    measure.devTools = true;

    std::printf("PixiJS 7 sprites at %dx%d; %d rounds\n", options.width, options.height, options.rounds);
    if (measure.chromium.empty()) {
        std::printf("chromium is not installed: only the player's two paths are compared\n");
    }
    bool failed = false;
    for (const Scene& scene : kScenes) {
        if ((options.counts["sprites"] && options.counts["sprites"] != scene.sprites) ||
            (options.counts["scale"] && options.counts["scale"] != scene.scale)) {
            continue;
        }
        const int frames = options.frames > 0 ? options.frames : scene.frames;
        measure.playerFrames = scene.warmup + frames + 1000;
        PageRun run;
        run.url = "http://127.0.0.1:" + std::to_string(server.port()) +
                  "/index.html?frames=" + std::to_string(frames) + "&warmup=" + std::to_string(scene.warmup) +
                  "&width=" + std::to_string(options.width) + "&height=" + std::to_string(options.height) +
                  "&sprites=" + std::to_string(scene.sprites) + "&scale=" + std::to_string(scene.scale) +
                  "&sync=" + std::to_string(std::min(options.counts["sync"], 2));
        run.width = options.width;
        run.height = options.height;
        run.directory = scratch;
        run.marker = measure.prefix;
        // Only a guard against a page that hangs: software GL may take tens of seconds a frame.
        run.timeout = std::chrono::seconds(300 + 60 * (scene.warmup + frames));
        std::printf("\n%s sprites, %d frames measured after %d\n", scene.name, frames, scene.warmup);
        std::fflush(stdout);
        const tavix::bench::RendererRates rates = tavix::bench::measureRenderers(run, measure);
        failed = failed || rates.failed;
        tavix::bench::printRates(rates);
    }
    std::filesystem::remove_all(scratch);
    return failed ? 1 : 0;
}
