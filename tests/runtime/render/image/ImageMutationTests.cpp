// Damaged pictures through the decoders a game's images reach: mutants of real files of every format
// must give pixels of the size their header claims, within the pixel budget, or none; never a crash,
// an over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/render/image/ImageDecoder.h"
#include "tests/support/Mutations.h"

namespace tavix {
namespace {

using test::Bytes;
using test::Edit;
using test::Seed;

void appendTo(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A 16 x 12 picture with a gradient and a translucent corner, so every encoder has work to do.
std::vector<uint8_t> samplePixels() {
    std::vector<uint8_t> rgba(16 * 12 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const size_t pixel = i / 4;
        rgba[i] = static_cast<uint8_t>(pixel * 7);
        rgba[i + 1] = static_cast<uint8_t>(255 - pixel * 3);
        rgba[i + 2] = static_cast<uint8_t>((pixel % 16) * 16);
        rgba[i + 3] = pixel % 16 < 4 ? 128 : 255;
    }
    return rgba;
}

// The fixture files and a few made here in formats the fixtures lack.
std::vector<Seed> seeds() {
    std::vector<Seed> out;
    const std::string folder = std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/";
    for (const char* name :
         {"photo.jpg", "truncated.jpg", "rgba.png", "palette.png", "trns.png", "interlaced.png",
          "grey2bit.png", "rgba16.png", "grey-alpha.png", "corrupt-idat.png", "image.gif", "image.bmp"}) {
        out.push_back({name, test::readBytes(folder + name)});
    }
    const std::vector<uint8_t> rgba = samplePixels();
    Seed png{"made.png", {}};
    stbi_write_png_to_func(appendTo, &png.bytes, 16, 12, 4, rgba.data(), 16 * 4);
    Seed jpg{"made.jpg", {}};
    stbi_write_jpg_to_func(appendTo, &jpg.bytes, 16, 12, 3, rgba.data(), 90);
    Seed tga{"made-rle.tga", {}};
    stbi_write_tga_to_func(appendTo, &tga.bytes, 16, 12, 4, rgba.data());
    Seed bmp{"made.bmp", {}};
    stbi_write_bmp_to_func(appendTo, &bmp.bytes, 16, 12, 3, rgba.data());
    std::vector<float> light(16 * 12 * 3, 0.5f);
    Seed hdr{"made.hdr", {}};
    stbi_write_hdr_to_func(appendTo, &hdr.bytes, 16, 12, 3, light.data());
    // A binary PPM of 4 x 2 pixels: its header, then the picture's first 24 bytes as the RGB.
    std::string ppm = "P6\n4 2\n255\n";
    ppm.append(rgba.begin(), rgba.begin() + 4 * 2 * 3);
    Seed pnm{"made.ppm", test::bytesOf(ppm)};
    for (Seed* made : {&png, &jpg, &tga, &bmp, &hdr, &pnm}) {
        out.push_back(std::move(*made));
    }
    return out;
}

// Decodes `bytes` every way a game asks for a picture. Empty when all is well, else what went wrong.
std::string checkDecodes(const Bytes& bytes) {
    const uint64_t budget = imagePixelBudget();
    ImageInfo info;
    const bool header = readImageInfoMemory(bytes.data(), bytes.size(), info);
    if (header &&
        (info.width <= 0 || info.height <= 0 || uint64_t(info.width) * uint64_t(info.height) > budget)) {
        return "header of " + std::to_string(info.width) + "x" + std::to_string(info.height) + " accepted";
    }
    struct Way {
        int components;
        bool premultiply;
        bool flipY;
    };
    for (Way way : {Way{4, true, true}, Way{3, false, false}, Way{1, false, true}}) {
        int width = 0;
        int height = 0;
        PixelBlock pixels = decodeImageMemory(bytes.data(), bytes.size(), &width, &height, GL_UNSIGNED_BYTE,
                                              way.components, way.premultiply, way.flipY);
        if (!pixels) {
            continue;
        }
        if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > budget) {
            return "pixels of " + std::to_string(width) + "x" + std::to_string(height);
        }
        if (header && (width != info.width || height != info.height)) {
            return "decoded size differs from the header's";
        }
        // The block must hold every pixel the size promises: the sanitizer catches a short one here.
        const size_t last = size_t(width) * size_t(height) * size_t(way.components) - 1;
        volatile uint8_t touched = pixels.get()[last];
        (void)touched;
    }
    if (header) {
        imageMemoryDecodes(bytes.data(), bytes.size(), info);
    }
    return {};
}

TEST(ImageMutation, DamagedPicturesOfEveryFormatDecodeWholeOrNotAtAll) {
    const std::vector<test::Regression> regressions = {
        // A Radiance HDR file cut inside a run-length scanline made stb_image spin for ever.
        {"made.hdr", {{Edit::Kind::Truncate, 191, 0, 0}}},
    };
    // Every refused mutant logs the decoder's complaint, and a mutant whose header grew may claim
    // the whole default budget of 64 Mi pixels: quiet logs and a small budget keep the run short.
    setLogLevel(LogAlways);
    setOptionString("maxImagePixels", "1048576");
    test::checkMutants(seeds(), regressions, 150, checkDecodes);
    NativeOptions::clear();
    setLogLevel(LogWarning);
}

}  // namespace
}  // namespace tavix
