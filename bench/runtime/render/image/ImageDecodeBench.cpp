// Decodes 50 PNG and 50 JPEG files of 1024x1024, made at start, through decodeImageFile (as a
// texture upload asks: RGBA, premultiplied) and through stb_image alone, in rounds that alternate
// which side goes first, and prints images per CPU second and the spread of their ratio per round.
//   bench_image_decode [rounds]
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Rounds.h"
#include "runtime/render/image/ImageDecoder.h"

namespace {

constexpr int kSize = 1024;
constexpr int kCount = 50;
constexpr int kDefaultRounds = 7;

std::vector<uint8_t> makePixels(int seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(x + seed);
            p[1] = static_cast<uint8_t>(y * 3 + seed);
            p[2] = static_cast<uint8_t>((x ^ y) + seed);
            p[3] = 255;
        }
    }
    return pixels;
}

template <class Decode>
double imagesPerSecond(const std::vector<std::string>& files, Decode decode) {
    const double start = tavix::bench::threadCpuSeconds();
    for (const std::string& file : files) {
        decode(file);
    }
    return files.size() / (tavix::bench::threadCpuSeconds() - start);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const auto dir = std::filesystem::temp_directory_path() / ("image-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> png;
    std::vector<std::string> jpeg;
    for (int i = 0; i < kCount; ++i) {
        const std::vector<uint8_t> pixels = makePixels(i);
        png.push_back((dir / ("image" + std::to_string(i) + ".png")).string());
        jpeg.push_back((dir / ("image" + std::to_string(i) + ".jpg")).string());
        stbi_write_png(png.back().c_str(), kSize, kSize, 4, pixels.data(), kSize * 4);
        stbi_write_jpg(jpeg.back().c_str(), kSize, kSize, 4, pixels.data(), 90);
    }
    auto runtime = [](const std::string& file) {
        int width = 0;
        int height = 0;
        tavix::PixelBlock pixels =
            tavix::decodeImageFile(file, &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    };
    auto plain = [](const std::string& file) {
        int width = 0;
        int height = 0;
        int components = 0;
        stbi_image_free(stbi_load(file.c_str(), &width, &height, &components, 4));
    };
    std::printf("%d files of 1024x1024 a format, %d rounds; images per CPU second\n", kCount, rounds);
    for (const auto& [name, files] : {std::pair{"PNG", &png}, std::pair{"JPEG", &jpeg}}) {
        // [0] decodeImageFile, [1] stb_image alone
        std::vector<double> rates[2];
        for (int round = 0; round < rounds; ++round) {
            for (int side : tavix::bench::roundOrder(2, round)) {
                rates[side].push_back(side == 0 ? imagesPerSecond(*files, runtime) : imagesPerSecond(*files, plain));
            }
        }
        const std::string format = name;
        tavix::bench::printSpread(format + " decodeImageFile", rates[0], 1);
        tavix::bench::printSpread(format + " stb_image alone", rates[1], 1);
        tavix::bench::printSpread(format + " decodeImageFile / stb_image", tavix::bench::ratios(rates[0], rates[1]),
                                  2, "at least 0.95");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
