// Decodes 50 PNG and 50 JPEG files of 1024x1024 (RGBA with an opaque alpha channel, made at start)
// through decodeImageFile as a texture upload asks (RGBA, premultiplied), through the format's
// production library alone doing the same work, and through stb_image alone; prints images per CPU
// second and the spread of the ratios over the rounds. Each file is decoded by every side in turn,
// the side that goes first rotating from file to file, so a change in the machine's load falls on all
// sides alike. Every side reads the whole file with one read and decodes from memory, into one
// block of the final size that is not cleared first.
//   bench_image_decode [rounds]
//
// libpng alone does what decodeImageFile asks of libpng: every chunk's CRC checked, the Adler-32
// sum of the inflated data not (stb_image, which reads what libpng refuses, never checks it), RGBA
// of 8 bits through png_read_image, and a picture that stores alpha premultiplied by the same
// routine in a pass after the read, as a program on the library alone would. libpng's
// simplified reader with its defaults (Adler-32 checked, straight alpha) and stb_image (straight
// alpha) are shown for comparison.
//
// The heap runs with the limits the player sets once its display opens, as the player's decoding
// does.
#include <fcntl.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Rounds.h"
#include "oskit/gl/DriverMemory.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/PixelOps.h"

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

// The whole file in one read, into a block that is not cleared first (the files are ours: errors
// end the program).
struct FileBytes {
    uint8_t* data = nullptr;
    size_t size = 0;
    ~FileBytes() { std::free(data); }
};

void readAll(const std::string& file, FileBytes& bytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::abort();
    }
    bytes.size = static_cast<size_t>(info.st_size);
    bytes.data = static_cast<uint8_t*>(std::malloc(bytes.size));
    if (!bytes.data || ::read(fd, bytes.data, bytes.size) != static_cast<ssize_t>(bytes.size)) {
        std::abort();
    }
    ::close(fd);
}

struct MemoryReader {
    const uint8_t* bytes;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    std::memcpy(out, reader->bytes + reader->position, length);
    reader->position += length;
}

[[noreturn]] void onPngError(png_structp, png_const_charp) {
    std::abort();
}

void decodeWithLibpng(const std::string& file) {
    FileBytes bytes;
    readAll(file, bytes);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    MemoryReader reader{bytes.data, 0};
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const bool alpha =
        (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    auto* pixels = static_cast<uint8_t*>(std::malloc(stride * height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels + y * stride;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (alpha) {
        tavix::premultiplyAlpha(pixels, pixels, static_cast<int>(width), static_cast<int>(height), 1);
    }
    std::free(pixels);
}

void decodeWithSimplifiedLibpng(const std::string& file) {
    FileBytes bytes;
    readAll(file, bytes);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data, bytes.size)) {
        std::abort();
    }
    image.format = PNG_FORMAT_RGBA;
    auto* pixels = static_cast<uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image)));
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        std::abort();
    }
    std::free(pixels);
}

// The plain libjpeg-turbo loop: RGBA rows straight into one block (errors end the program: the
// files are ours).
void decodeWithLibjpeg(const std::string& file) {
    FileBytes bytes;
    readAll(file, bytes);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data, bytes.size);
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

void decodeWithRuntime(const std::string& file) {
    int width = 0;
    int height = 0;
    tavix::PixelBlock pixels =
        tavix::decodeImageFile(file, &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
}

void decodeWithStb(const std::string& file) {
    FileBytes bytes;
    readAll(file, bytes);
    int width = 0;
    int height = 0;
    int components = 0;
    stbi_image_free(
        stbi_load_from_memory(bytes.data, static_cast<int>(bytes.size), &width, &height, &components, 4));
}

struct Side {
    std::string name;
    void (*decode)(const std::string&);
};

// Images per CPU second of every side in each round: each file goes through all sides before the
// next, the first side rotating with the file and the round.
std::vector<std::vector<double>> ratesPerRound(const std::vector<std::string>& files,
                                               const std::vector<Side>& sides, int rounds) {
    const int count = static_cast<int>(sides.size());
    std::vector<std::vector<double>> rates(sides.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> seconds(sides.size(), 0.0);
        for (size_t file = 0; file < files.size(); ++file) {
            for (int side : tavix::bench::roundOrder(count, round + static_cast<int>(file))) {
                const double start = tavix::bench::threadCpuSeconds();
                sides[side].decode(files[file]);
                seconds[side] += tavix::bench::threadCpuSeconds() - start;
            }
        }
        for (size_t side = 0; side < sides.size(); ++side) {
            rates[side].push_back(files.size() / seconds[side]);
        }
    }
    return rates;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    oskit::gl::keepDriverFrameMemory();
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
    std::printf("%d files of 1024x1024 a format, %d rounds; images per CPU second\n", kCount, rounds);
    struct Format {
        std::string name;
        const std::vector<std::string>* files;
        // [0] decodeImageFile, [1] the production library alone (the goal's peer), then the others
        std::vector<Side> sides;
    };
    const Format formats[] = {
        {"PNG",
         &png,
         {{"decodeImageFile", decodeWithRuntime},
          {"libpng", decodeWithLibpng},
          {"libpng simplified", decodeWithSimplifiedLibpng},
          {"stb_image", decodeWithStb}}},
        {"JPEG",
         &jpeg,
         {{"decodeImageFile", decodeWithRuntime},
          {"libjpeg-turbo", decodeWithLibjpeg},
          {"stb_image", decodeWithStb}}},
    };
    for (const Format& format : formats) {
        const std::vector<std::vector<double>> rates = ratesPerRound(*format.files, format.sides, rounds);
        for (size_t side = 0; side < format.sides.size(); ++side) {
            tavix::bench::printSpread(format.name + " " + format.sides[side].name + (side ? " alone" : ""),
                                      rates[side], 1);
        }
        for (size_t side = 1; side < format.sides.size(); ++side) {
            tavix::bench::printSpread(format.name + " decodeImageFile / " + format.sides[side].name,
                                      tavix::bench::ratios(rates[0], rates[side]), 2,
                                      side == 1 ? "at least 1.0" : "");
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
