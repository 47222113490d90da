// The screenshot a program writes as it stops: oskit::writePng's CPU time and file size against
// libpng's defaults (the writer it replaced), in turns over several rounds, on real frames.
//
//   bench_png_write [--rounds R] [PNG ...]
//
// Without PNG files the frame is the sample game's title screen (540x960) as tavix-player draws it.
#include <png.h>
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Rounds.h"
#include "oskit/app/Png.h"
#include "tools/page-runner/ChildProcess.h"

namespace {

using tavix::bench::printSpread;
using tavix::bench::threadCpuSeconds;

// libpng's simplified writer at its defaults: what writePng did before.
bool writeAtDefaults(const std::string& path, const oskit::gl::Image& image) {
    // The struct is zeroed before use because libpng's simplified API expects every field other
    // than the ones set below to start at zero, including its internal opaque pointer.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng compute packed rows from the width and the RGBA format, so the
    // image's pixels must have no row padding. The call returns nonzero on success.
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
    // Frees whatever libpng kept in the struct, on success or failure, before the result is
    // returned.
    png_image_free(&png);
    return ok;
}

// Runs the player headless for 30 frames at 270x480 with scale 2, so the screenshot is 540x960.
// LIBGL_ALWAYS_SOFTWARE selects Mesa's software renderer, and the data home points into the
// scratch directory that main removes at the end.
std::string sampleGameFrame(const std::string& directory) {
    tavix::pagerun::ChildOptions options;
    const std::string png = directory + "/sample-game.png";
    options.arguments = {TAVIX_PLAYER_BINARY, "--headless", "--mode", "2", "--frames", "30", "--size", "270x480",
                         "--scale", "2", "--option", "tavix.logo=0", "--screenshot", png,
                         TAVIX_SAMPLE_GAME_PACKAGE};
    options.directory = directory;
    options.outputName = "player";
    options.timeout = std::chrono::milliseconds(120000);
    options.environment = {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"TAVIX_DATA_HOME", directory + "/data"}};
    const tavix::pagerun::ChildResult result = tavix::pagerun::runChild(options);
    if (result.exitCode != 0) {
        std::fprintf(stderr, "bench_png_write: the player could not draw the sample game (exit %d)\n",
                     result.exitCode);
        // An empty path tells main that no frame exists, and main then exits with 1.
        return {};
    }
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 20;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            // The clamp keeps at least one round: "0", "-5" or a non-number give atoi values below
            // 1, so the bench runs once.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (argument.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: bench_png_write [--rounds R] [PNG ...]\n");
            return 2;
        } else {
            inputs.push_back(argument);
        }
    }
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char scratchTemplate[] = "/tmp/bench_png_write.XXXXXX";
    const char* scratch = ::mkdtemp(scratchTemplate);
    if (!scratch) {
        std::perror("bench_png_write: mkdtemp");
        return 1;
    }
    const std::string directory = scratch;
    if (inputs.empty()) {
        const std::string frame = sampleGameFrame(directory);
        if (frame.empty()) {
            return 1;
        }
        inputs.push_back(frame);
    }
    int failures = 0;
    for (const std::string& input : inputs) {
        const oskit::gl::Image image = oskit::readPng(input);
        if (image.empty()) {
            std::fprintf(stderr, "bench_png_write: cannot read %s\n", input.c_str());
            ++failures;
            continue;
        }
        // Every round overwrites the same two files, so the sizes reported below are those of the
        // last round's writes.
        const std::string ours = directory + "/ours.png";
        const std::string defaults = directory + "/defaults.png";
        std::vector<double> oursMs, defaultsMs, speedUp;
        for (int round = 0; round < rounds; ++round) {
            double took[2] = {0, 0};
            // roundOrder changes which writer runs first from round to round, so neither one
            // always gets the warmer caches.
            for (int side : tavix::bench::roundOrder(2, round)) {
                const double start = threadCpuSeconds();
                const bool ok = side == 0 ? oskit::writePng(ours, image) : writeAtDefaults(defaults, image);
                took[side] = (threadCpuSeconds() - start) * 1e3;
                // A failed write still has its time recorded. The failure only makes the exit
                // status 1.
                failures += !ok;
            }
            oursMs.push_back(took[0]);
            defaultsMs.push_back(took[1]);
            // Above 1 means writePng took less CPU. For example, 30 ms for the defaults and 20 ms
            // for writePng give 1.5.
            speedUp.push_back(took[1] / took[0]);
        }
        // The decoded file must match the source pixel for pixel. A mismatch prints "DIFFERENT"
        // and counts as a failure.
        const oskit::gl::Image back = oskit::readPng(ours);
        const bool same = back.width == image.width && back.height == image.height && back.rgba == image.rgba;
        failures += !same;
        std::printf("%s (%dx%d)\n", input.c_str(), image.width, image.height);
        // The printed ratio is writePng's size over the defaults' size. For example, 200,000 and
        // 250,000 bytes print 0.80x.
        std::printf("  size: writePng %ju bytes, libpng defaults %ju bytes (%.2fx); read back %s\n",
                    static_cast<uintmax_t>(std::filesystem::file_size(ours)),
                    static_cast<uintmax_t>(std::filesystem::file_size(defaults)),
                    static_cast<double>(std::filesystem::file_size(ours)) /
                        static_cast<double>(std::filesystem::file_size(defaults)),
                    same ? "equal" : "DIFFERENT");
        printSpread("  writePng CPU ms", oursMs);
        printSpread("  libpng defaults CPU ms", defaultsMs);
        printSpread("  defaults / writePng", speedUp);
    }
    std::filesystem::remove_all(directory);
    return failures == 0 ? 0 : 1;
}
