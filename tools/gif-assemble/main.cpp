// tavix-gif-assemble OUTPUT DELAY_HUNDREDTHS FRAME.png...: a looping GIF of the frames, which
// must all have the first one's size.

#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GifEncoder.h"

// Loads every frame as 4-channel RGBA before encoding. A frame that fails to load, differs from
// the first frame's size, or exceeds 4096 on either side stops the program with exit code 1. Too
// few arguments give exit code 2.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: tavix-gif-assemble OUTPUT DELAY_HUNDREDTHS FRAME.png...\n");
        return 2;
    }
    // atoi yields 0 for a delay that is not a number.
    const int delay = std::atoi(argv[2]);
    int width = 0, height = 0;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 3; i < argc; ++i) {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(argv[i], &w, &h, &n, 4);
        if (!pixels || (!frames.empty() && (w != width || h != height)) || w > 4096 || h > 4096) {
            std::fprintf(stderr, "tavix-gif-assemble: cannot use %s\n", argv[i]);
            stbi_image_free(pixels);
            return 1;
        }
        width = w;
        height = h;
        frames.emplace_back(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        stbi_image_free(pixels);
    }
    // The size taken from the last frame equals the first frame's, since each frame was checked
    // against it.
    GifEncoder gif(width, height);
    for (const auto& frame : frames) {
        gif.addFrame(frame, delay);
    }
    const std::vector<std::uint8_t> bytes = gif.finish();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Returns 1 when the output could not be opened or written.
    return out ? 0 : 1;
}
