// Decodes 50 PNG and 50 JPEG files of 1024x1024, made at start, through decodeImageFile (as a
// texture upload asks: RGBA, premultiplied), through the format's production library alone (libpng's
// simplified reader, libjpeg-turbo) and through stb_image alone, in rounds that rotate which side goes
// first, and prints images per CPU second and the spread of the ratios per round. Every side reads
// the whole file into memory first, as decodeImageFile does.
//   bench_image_decode [rounds]
#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::vector<uint8_t> readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void decodeWithLibpng(const std::string& file) {
    const std::vector<uint8_t> bytes = readAll(file);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::abort();
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::abort();
    }
}

// The plain libjpeg-turbo loop: RGBA rows straight into one block (errors end the program: the
// files are ours).
void decodeWithLibjpeg(const std::string& file) {
    const std::vector<uint8_t> bytes = readAll(file);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    auto* pixels = static_cast<uint8_t*>(std::malloc(stride * info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(pixels);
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
    auto stb = [](const std::string& file) {
        const std::vector<uint8_t> bytes = readAll(file);
        int width = 0;
        int height = 0;
        int components = 0;
        stbi_image_free(
            stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components, 4));
    };
    std::printf("%d files of 1024x1024 a format, %d rounds; images per CPU second\n", kCount, rounds);
    struct Format {
        const char* name;
        const char* library;
        const std::vector<std::string>* files;
        void (*decode)(const std::string&);
    };
    for (const Format& format : {Format{"PNG", "libpng", &png, decodeWithLibpng},
                                 Format{"JPEG", "libjpeg-turbo", &jpeg, decodeWithLibjpeg}}) {
        // [0] decodeImageFile, [1] the production library alone, [2] stb_image alone
        std::vector<double> rates[3];
        for (int round = 0; round < rounds; ++round) {
            for (int side : tavix::bench::roundOrder(3, round)) {
                const std::vector<std::string>& files = *format.files;
                rates[side].push_back(side == 0   ? imagesPerSecond(files, runtime)
                                      : side == 1 ? imagesPerSecond(files, format.decode)
                                                  : imagesPerSecond(files, stb));
            }
        }
        const std::string name = format.name;
        const std::string library = format.library;
        tavix::bench::printSpread(name + " decodeImageFile", rates[0], 1);
        tavix::bench::printSpread(name + " " + library + " alone", rates[1], 1);
        tavix::bench::printSpread(name + " stb_image alone", rates[2], 1);
        tavix::bench::printSpread(name + " decodeImageFile / " + library, tavix::bench::ratios(rates[0], rates[1]), 2,
                                  "at least 1.0");
        tavix::bench::printSpread(name + " decodeImageFile / stb_image", tavix::bench::ratios(rates[0], rates[2]),
                                  2);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
