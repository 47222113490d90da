/*
 * Checks the image loaders end to end: fixture files and in-memory bytes decode to RGBA, and the
 * PNG and JPEG paths match stb_image's pixels after the optional premultiply and row flip. Header
 * reads, pixel budgets, damaged chunks and truncated data are shown to give no pixels, with the
 * reason reported by lastDecodeFailure. PixelOps premultiply, flip and 16-bit packing are checked
 * on their own with worked values, and the format table is checked against channel counts. Tests
 * that change the maxImagePixels option call NativeOptions::clear afterwards so later tests run
 * under the default budget.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/NativeOptions.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/ImageFormat.h"
#include "runtime/render/image/JpegDecoder.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/image/PngDecoder.h"

namespace tavix {
namespace {

// Builds an absolute path from the source-tree macro, so the fixtures are found whatever the
// working directory is.
std::string decodeFixture(const char* name) {
    return std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/" + name;
}

// Reads one pixel of a tightly packed buffer at index (y * width + x) * components, e.g. width 3,
// x 1, y 1, 4 channels gives byte 16; channels beyond components stay 0, so 3-channel pixels
// compare against rgba arrays with a zero alpha slot.
std::array<int, 4> pixelAt(const uint8_t* pixels, int width, int x, int y, int components) {
    std::array<int, 4> out{0, 0, 0, 0};
    for (int c = 0; c < components; ++c) {
        out[c] = pixels[(y * width + x) * components + c];
    }
    return out;
}

// One fixture's expected size, one probed pixel and the per-channel slack allowed for it.
struct FileCase {
    const char* name;
    int width;
    int height;
    int x;
    int y;
    std::array<int, 4> rgba;
    int tolerance;
};

TEST(ImageDecode, EveryFixtureFormatDecodesToRgba) {
    // Tolerance is 0 for exact formats, 1 for the 16-bit RGB sample reduced to 8 bits, and 4 for
    // the lossy JPEG.
    const FileCase cases[] = {
        {"rgba.png", 3, 2, 1, 1, {128, 128, 128, 128}, 0},
        {"trns.png", 2, 2, 0, 1, {0, 0, 255, 0}, 0},
        {"rgb16.png", 2, 2, 1, 0, {0x12, 0x56, 0x9A, 255}, 1},
        {"palette.png", 2, 2, 1, 1, {255, 255, 0, 128}, 0},
        {"grey.png", 3, 2, 1, 0, {128, 128, 128, 255}, 0},
        {"grey2bit.png", 4, 1, 1, 0, {85, 85, 85, 255}, 0},
        {"grey-alpha.png", 2, 2, 1, 0, {200, 200, 200, 100}, 0},
        {"rgba16.png", 2, 1, 0, 0, {0x12, 0x56, 0x9A, 0x80}, 0},
        {"interlaced.png", 7, 5, 3, 1, {90, 40, 140, 17}, 0},
        {"image.bmp", 2, 2, 1, 1, {255, 255, 255, 255}, 0},
        {"image.gif", 2, 2, 1, 0, {0, 255, 0, 255}, 0},
        {"photo.jpg", 8, 8, 4, 4, {200, 100, 50, 255}, 4},
    };
    // SCOPED_TRACE tags each failure with the fixture name, and ASSERT_TRUE stops the whole test
    // on the first file that fails to decode, before pixelAt can read a null block.
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        int height = 0;
        PixelBlock pixels =
            decodeImageFile(decodeFixture(c.name), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        const auto got = pixelAt(pixels.get(), width, c.x, c.y, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i], c.rgba[i], c.tolerance) << "channel " << i;
        }
    }
}

constexpr const char* kPngFixtures[] = {"rgba.png",       "trns.png",   "rgb16.png",
                                        "palette.png",    "grey.png",   "grey2bit.png",
                                        "grey-alpha.png", "rgba16.png", "interlaced.png"};

// PNGs in three or four channels are read by libpng first: every pixel is the one stb_image gives,
// whatever the PNG stores (palette, transparency chunk, 16 bits, grey, alpha, interlace).

TEST(ImageDecode, PngPixelsAreStbImagesWhicheverDecoderReadsThem) {
    // Both 3 and 4 channels are asked for, because the header comment ties the libpng path to
    // those two counts.
    for (const char* name : kPngFixtures) {
        for (int components : {3, 4}) {
            SCOPED_TRACE(std::string(name) + " as " + std::to_string(components));
            const ByteBuffer bytes = readFile(decodeFixture(name));
            int width = 0;
            int height = 0;
            PixelBlock pixels = decodeImageMemory(bytes.data(), bytes.size(), &width, &height, GL_UNSIGNED_BYTE,
                                                  components, false, false);
            int stbWidth = 0;
            int stbHeight = 0;
            int stored = 0;
            PixelBlock stb(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &stbWidth,
                                                 &stbHeight, &stored, components));
            ASSERT_TRUE(pixels);
            ASSERT_TRUE(stb);
            // Sizes are compared as pixel counts before the byte comparison, so the slice taken
            // from each block stays inside both.
            ASSERT_EQ(width * height, stbWidth * stbHeight);
            const size_t size = static_cast<size_t>(width) * height * components;
            EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + size),
                      std::vector<uint8_t>(stb.get(), stb.get() + size));
        }
    }
}

// libpng premultiplies each row in its own buffer and writes it bottom first through the row
// pointers: the pixels are those of separate passes over stb_image's reading, interlaced or not.
TEST(ImageDecode, PngRowStepsGiveWhatPassesAfterTheDecodeGive) {
    // The fixture bytes are read once and reused for every channel count and flip setting.
    for (const char* name : kPngFixtures) {
        const ByteBuffer bytes = readFile(decodeFixture(name));
        for (int components : {3, 4}) {
            int width = 0;
            int height = 0;
            int stored = 0;
            PixelBlock stb(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                                 &height, &stored, components));
            ASSERT_TRUE(stb);
            const size_t rowBytes = static_cast<size_t>(width) * components;
            for (const bool flipY : {false, true}) {
                SCOPED_TRACE(std::string(name) + " as " + std::to_string(components) +
                             (flipY ? " flipped" : ""));
                // The expected pixels are stb_image's, with premultiply and flip applied by the
                // standalone PixelOps routines, so any difference comes from the decoder's own row
                // steps.
                std::vector<uint8_t> want(stb.get(), stb.get() + rowBytes * height);
                // Premultiply only applies with an alpha channel; 3-channel output is compared
                // unchanged.
                if (components == 4) {
                    premultiplyAlpha(want.data(), want.data(), width, height, 1);
                }
                if (flipY) {
                    flipRows(want.data(), want.data(), rowBytes, height);
                }
                int gotWidth = 0;
                int gotHeight = 0;
                // libpng itself, and the decode that may fall back to stb_image when libpng refuses.
                PixelBlock png = decodePngMemory(bytes.data(), bytes.size(), &gotWidth, &gotHeight,
                                                 components, nullptr, nullptr, PngRowSteps{true, flipY});
                ASSERT_TRUE(png);
                ASSERT_EQ(gotWidth, width);
                ASSERT_EQ(gotHeight, height);
                EXPECT_EQ(std::vector<uint8_t>(png.get(), png.get() + want.size()), want);
                // The general entry point must give the same bytes with its premultiply and flip
                // flags set to match.
                PixelBlock pixels = decodeImageMemory(bytes.data(), bytes.size(), &gotWidth, &gotHeight,
                                                      GL_UNSIGNED_BYTE, components, true, flipY);
                ASSERT_TRUE(pixels);
                EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + want.size()), want);
            }
        }
    }
}

TEST(ImageDecode, BrokenAndMissingFilesGiveNoPixels) {
    int width = 0;
    int height = 0;
    // A damaged file, a missing file and an empty path each give an empty block.
    EXPECT_FALSE(decodeImageFile(decodeFixture("broken.png"), &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
    EXPECT_FALSE(decodeImageFile(decodeFixture("missing.png"), &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
    EXPECT_FALSE(decodeImageFile("", &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
    ImageInfo info;
    EXPECT_FALSE(readImageInfoFile(decodeFixture("missing.png"), info));
    // The failure text is that of the last call, the missing file's info read.
    EXPECT_EQ(lastDecodeFailure(), "can't fopen");
}

// A 69-byte file claims 16384 x 16384: the header is refused before any decoder allocates a
// gigabyte for it; the budget is a setting.
TEST(ImageDecode, PicturesBeyondThePixelBudgetAreRefusedFromTheirHeader) {
    ImageInfo info;
    EXPECT_FALSE(readImageInfoFile(decodeFixture("huge-header.png"), info));
    EXPECT_EQ(lastDecodeFailure(), "the picture is larger than the pixel budget");
    int width = 0;
    int height = 0;
    EXPECT_FALSE(
        decodeImageFile(decodeFixture("huge-header.png"), &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
    const ByteBuffer huge = readFile(decodeFixture("huge-header.png"));
    // decodePngMemory is called with its defaults, so the budget holds without any steps
    // requested.
    EXPECT_FALSE(decodePngMemory(huge.data(), huge.size(), &width, &height, 4)) << "the fallback decoder too";

    // The budget is the pixel count: rgba.png's 3 x 2 is 6 pixels, over 5 and within 6.
    setOptionString("maxImagePixels", "5");
    EXPECT_FALSE(decodeImageFile(decodeFixture("rgba.png"), &width, &height, GL_UNSIGNED_BYTE, 4, false, false))
        << "3 x 2 is past a budget of 5";
    setOptionString("maxImagePixels", "6");
    EXPECT_TRUE(decodeImageFile(decodeFixture("rgba.png"), &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
    // Every check between the option change and this reset is an EXPECT, so the reset always runs.
    NativeOptions::clear();
}

// A small PNG whose chunk claims 1.7 GB: refused before a decoder sizes a buffer by that claim
// (stb_image grew one to it, which the sanitizer build took seconds over). The end chunk's length
// is never read, so a damaged one there still decodes.
TEST(ImageDecode, APngChunkLongerThanTheFileIsRefusedBeforeAnyBufferIsSizedByIt) {
    // The byte offsets below fall inside this fixture, and the size check stops the test before
    // they are written past its end.
    const ByteBuffer file = readFile(decodeFixture("grey-alpha.png"));
    ASSERT_GT(file.size(), 67u);
    const std::vector<uint8_t> whole(file.data(), file.data() + file.size());
    struct Case {
        const char* what;
        size_t lengthAt;  // the chunk's length field
        bool decodes;
    } cases[] = {{"data chunk", 33, false}, {"end chunk", 63, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = whole;
        // Writes the length big-endian as the PNG format stores it: i = 0 shifts by 24 and gives
        // 0x67, and i = 1 to 3 give 0.
        for (size_t i = 0; i < 4; ++i) {
            bytes[c.lengthAt + i] = static_cast<uint8_t>(0x67000000u >> (24 - 8 * i));
        }
        for (int components : {1, 2, 4}) {
            int width = 0;
            int height = 0;
            PixelBlock pixels = decodeImageMemory(bytes.data(), bytes.size(), &width, &height, GL_UNSIGNED_BYTE,
                                                  components, false, false);
            EXPECT_EQ(pixels != nullptr, c.decodes) << c.what << ", " << components << " channels";
            // The failure text is checked only for 1 and 2 channels, since 3 and 4 channels may go
            // through another decoder first, as the earlier test states.
            if (!c.decodes && components < 3) {
                EXPECT_EQ(lastDecodeFailure(), "a PNG chunk is longer than the file") << c.what;
            }
        }
    }
}

TEST(ImageDecode, OnlyPicturesThatDecodeWholeCountAsDecoding) {
    // The truncated and corrupt fixtures may still give a readable header, so only a full decode
    // tells them apart from the two good files.
    for (const char* name : {"truncated.png", "corrupt-idat.png", "truncated.jpg", "rgba.png", "photo.jpg"}) {
        const bool good = std::string(name) == "rgba.png" || std::string(name) == "photo.jpg";
        ImageInfo info;
        const bool header = readImageInfoFile(decodeFixture(name), info);
        // Both the file and the memory decode checks must agree with the header result and give
        // false for the damaged files.
        EXPECT_EQ(header && imageFileDecodes(decodeFixture(name), info), good) << name;
        const ByteBuffer bytes = readFile(decodeFixture(name));
        EXPECT_EQ(header && imageMemoryDecodes(bytes.data(), bytes.size(), info), good) << name;
    }
}

TEST(ImageDecode, InfoReadGivesSizeAndStoredChannels) {
    ImageInfo info;
    // components is what the file stores, 1 for grey, not a requested layout.
    ASSERT_TRUE(readImageInfoFile(decodeFixture("grey.png"), info));
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.components, 1);
}

// One fallback decode: the requested channel count, a probed pixel and its expected channels, of
// which only the first components are compared.
struct PngCase {
    const char* name;
    int components;
    int x;
    int y;
    std::array<int, 4> expected;
};

// The fallback decoder gives exactly the channel count asked for, whatever the PNG stores.
TEST(PngFallback, ExpandsToTheRequestedChannelLayout) {
    // Grey fixtures gain colour and an opaque alpha when widened, e.g. grey.png as 2 channels
    // gives 64 with alpha 255, and 3-channel cases ignore the fourth expected value.
    const PngCase cases[] = {
        {"palette.png", 4, 1, 1, {255, 255, 0, 128}},  {"palette.png", 3, 0, 1, {0, 0, 255, 0}},
        {"trns.png", 4, 0, 1, {0, 0, 255, 0}},         {"trns.png", 4, 1, 1, {10, 20, 30, 255}},
        {"rgb16.png", 3, 1, 0, {0x12, 0x56, 0x9A, 0}}, {"rgb16.png", 4, 0, 1, {0, 0, 255, 255}},
        {"grey.png", 4, 2, 0, {255, 255, 255, 255}},   {"grey.png", 2, 0, 1, {64, 255, 0, 0}},
        {"grey2bit.png", 1, 2, 0, {170, 0, 0, 0}},     {"rgba.png", 1, 2, 0, {18, 0, 0, 0}},
        {"rgba.png", 3, 0, 0, {255, 0, 0, 0}},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(c.components));
        const ByteBuffer bytes = readFile(decodeFixture(c.name));
        int width = 0;
        int height = 0;
        int components = 0;
        PixelBlock pixels =
            decodePngMemory(bytes.data(), bytes.size(), &width, &height, c.components, &components);
        ASSERT_TRUE(pixels);
        // The reported count is the one asked for, not the one the file stores.
        EXPECT_EQ(components, c.components);
        const auto got = pixelAt(pixels.get(), width, c.x, c.y, c.components);
        for (int i = 0; i < c.components; ++i) {
            EXPECT_NEAR(got[i], c.expected[i], 1) << "channel " << i;
        }
    }
}

TEST(PngFallback, RefusesWhatIsNotAWholePng) {
    const ByteBuffer broken = readFile(decodeFixture("broken.png"));
    const ByteBuffer jpeg = readFile(decodeFixture("photo.jpg"));
    const ByteBuffer good = readFile(decodeFixture("rgba.png"));
    int width = 0;
    int height = 0;
    // A damaged PNG and a JPEG are both refused by the PNG decoder.
    EXPECT_FALSE(decodePngMemory(broken.data(), broken.size(), &width, &height, 4));
    EXPECT_FALSE(decodePngMemory(jpeg.data(), jpeg.size(), &width, &height, 4));
    // Cut inside the pixel data: the read stops at the end of the bytes.
    EXPECT_FALSE(decodePngMemory(good.data(), good.size() - 20, &width, &height, 4));
    // Four bytes do not hold a whole PNG signature.
    EXPECT_FALSE(decodePngMemory(good.data(), 4, &width, &height, 4));
}

TEST(PixelOps, PremultiplyScalesColourByAlpha) {
    struct Case {
        std::array<uint8_t, 4> in;
        std::array<uint8_t, 4> out;
    };
    // Each colour is scaled by alpha / 255: 200, 100, 50 at alpha 128 give 100, 50, 25 (e.g. 200 *
    // 128 / 255 is about 100.4), alpha 0 clears the colour, and alpha 255 changes nothing.
    const Case cases[] = {
        {{255, 128, 0, 0}, {0, 0, 0, 0}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{200, 100, 50, 128}, {100, 50, 25, 128}},
    };
    for (const Case& c : cases) {
        auto pixel = c.in;
        premultiplyAlpha(pixel.data(), pixel.data(), 1, 1, 1);
        EXPECT_EQ(pixel, c.out);
    }
}

TEST(PixelOps, PremultiplyHonoursRowAlignment) {
    // One pixel per row, rows padded to 8 bytes: the padding is left alone.
    std::vector<uint8_t> rows = {100, 100, 100, 0, 9, 9, 9, 9, 100, 100, 100, 255, 9, 9, 9, 9};
    premultiplyAlpha(rows.data(), rows.data(), 1, 2, 8);
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 0, 0, 0, 9, 9, 9, 9, 100, 100, 100, 255, 9, 9, 9, 9}));
}

// Opaque runs of sixteen and four are skipped: a translucent pixel anywhere in a run, or in the
// tail after the last whole run, is still premultiplied, in place and into another buffer.
TEST(PixelOps, PremultiplyFindsTranslucentPixelsAmongOpaqueRuns) {
    // 37 pixels are two runs of sixteen, one run of four and a one-pixel tail, and the probed
    // positions cover the edges of each; -1 leaves the whole row opaque.
    constexpr int kWidth = 37;
    for (int translucent : {0, 3, 5, 8, 15, 16, 30, 31, 32, 35, 36, -1}) {
        SCOPED_TRACE(translucent);
        std::vector<uint8_t> row;
        for (int x = 0; x < kWidth; ++x) {
            row.insert(row.end(), {200, 100, 50, static_cast<uint8_t>(x == translucent ? 128 : 255)});
        }
        std::vector<uint8_t> expected = row;
        if (translucent >= 0) {
            std::copy_n(std::array<uint8_t, 3>{100, 50, 25}.begin(), 3, expected.begin() + translucent * 4);
        }
        // The destination is filled with 7s, so any opaque pixel skipped without being copied
        // shows in the comparison.
        std::vector<uint8_t> copy(row.size(), 7);
        premultiplyAlpha(copy.data(), row.data(), kWidth, 1, 1);
        EXPECT_EQ(copy, expected);
        premultiplyAlpha(row.data(), row.data(), kWidth, 1, 1);
        EXPECT_EQ(row, expected);
    }
}

TEST(PixelOps, FlipReversesRowsInPlaceAndBetweenBuffers) {
    // Each row is filled with its index plus one, so the order after the flip is visible, for both
    // a tiny and a long row.
    for (size_t rowBytes : {size_t{2}, size_t{9000}}) {
        SCOPED_TRACE(rowBytes);
        std::vector<uint8_t> rows(rowBytes * 3);
        for (size_t r = 0; r < 3; ++r) {
            std::fill_n(rows.begin() + r * rowBytes, rowBytes, static_cast<uint8_t>(r + 1));
        }
        std::vector<uint8_t> copy(rows.size());
        flipRows(copy.data(), rows.data(), rowBytes, 3);
        flipRows(rows.data(), rows.data(), rowBytes, 3);
        EXPECT_EQ(rows, copy);
        EXPECT_EQ(rows.front(), 3);
        EXPECT_EQ(rows[rowBytes], 2);
        EXPECT_EQ(rows.back(), 1);
    }
}

TEST(PixelOps, ConvertsToSixteenBitTypes) {
    struct Case {
        GLenum type;
        int components;
        std::array<uint8_t, 4> pixel;
        uint16_t expected;
    };
    const Case cases[] = {
        {GL_UNSIGNED_SHORT_4_4_4_4, 4, {0xF0, 0x80, 0x10, 0xFF}, 0xF81F},
        // The alpha bit is set from half opaque on, as in a browser.
        {GL_UNSIGNED_SHORT_5_5_5_1, 4, {0xFF, 0x00, 0xFF, 0x80}, 0xF83F},
        {GL_UNSIGNED_SHORT_5_5_5_1, 4, {0xFF, 0x00, 0xFF, 0x7F}, 0xF83E},
        {GL_UNSIGNED_SHORT_5_5_5_1, 4, {0xFF, 0xFF, 0xFF, 0x00}, 0xFFFE},
        {GL_UNSIGNED_SHORT_5_6_5, 3, {0xFF, 0x80, 0x08, 0}, 0xFC01},
    };
    for (const Case& c : cases) {
        PixelBlock out = convertPixels(c.pixel.data(), 1, 1, c.components, c.type);
        ASSERT_TRUE(out);
        uint16_t value = 0;
        // The 16-bit result is read in native byte order, as it is written.
        std::memcpy(&value, out.get(), 2);
        EXPECT_EQ(value, c.expected) << std::hex << c.type;
    }
    // Packed in the decoded block itself: three pixels, so later ones are read after earlier
    // ones are written.
    for (const Case& c : cases) {
        PixelBlock block(static_cast<uint8_t*>(std::malloc(3 * c.components)));
        for (int i = 0; i < 3; ++i) {
            std::memcpy(block.get() + i * c.components, c.pixel.data(), c.components);
        }
        // The output is 2 bytes per pixel while the input is 3 or 4, so the packed values are
        // written over input bytes that are already read.
        PixelBlock out = convertPixelsInPlace(std::move(block), 3, 1, c.components, c.type);
        ASSERT_TRUE(out);
        uint16_t values[3] = {};
        std::memcpy(values, out.get(), sizeof values);
        EXPECT_THAT(values, testing::Each(c.expected)) << std::hex << c.type;
    }
}

TEST(PixelOps, ConversionRefusesMismatchedChannelsAndOtherTypes) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // 565 needs 3 channels and 4444 needs 4; GL_FLOAT is not a packed type the conversion offers.
    EXPECT_FALSE(convertPixels(pixel, 1, 1, 4, GL_UNSIGNED_SHORT_5_6_5));
    EXPECT_FALSE(convertPixels(pixel, 1, 1, 3, GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_FALSE(convertPixels(pixel, 1, 1, 4, GL_FLOAT));
}

TEST(ImageDecode, DecodeAppliesPremultiplyFlipAndConversion) {
    const ByteBuffer bytes = readFile(decodeFixture("rgba.png"));
    int width = 0;
    int height = 0;
    PixelBlock pixels =
        decodeImageMemory(bytes.data(), bytes.size(), &width, &height, GL_UNSIGNED_BYTE, 4, true, true);
    ASSERT_TRUE(pixels);
    // Flipped: the half-transparent grey of the bottom row is now on top, premultiplied.
    EXPECT_EQ(pixelAt(pixels.get(), width, 1, 0, 4), (std::array<int, 4>{64, 64, 64, 128}));
    // The red pixel at the top left before the flip is now at the start of the bottom row.
    EXPECT_EQ(pixelAt(pixels.get(), width, 0, 1, 4), (std::array<int, 4>{255, 0, 0, 255}));
    PixelBlock packed = decodeImageMemory(bytes.data(), bytes.size(), &width, &height,
                                          GL_UNSIGNED_SHORT_5_6_5, 3, false, false);
    ASSERT_TRUE(packed);
    uint16_t first = 0;
    std::memcpy(&first, packed.get(), 2);
    // The first pixel is opaque red, so 565 gives 31 << 11 = 0xF800.
    EXPECT_EQ(first, 0xF800);
    // A 565 decode asked for 4 channels gives no pixels, like the direct conversion.
    EXPECT_FALSE(decodeImageMemory(bytes.data(), bytes.size(), &width, &height, GL_UNSIGNED_SHORT_5_6_5, 4,
                                   false, false));
}

// A JPEG whose rows and columns all differ, so a row written to the wrong place shows.
std::vector<uint8_t> gradientJpeg(int width, int height) {
    // Red rises with x and green and blue change with y; at 16 x 24 the largest values are 200 and
    // 217, so nothing wraps past 255.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(20 + x * 12);
            p[1] = static_cast<uint8_t>(10 + y * 9);
            p[2] = static_cast<uint8_t>(200 - y * 4);
        }
    }
    std::vector<uint8_t> out;
    // The writer passes the encoded bytes in pieces, and the lambda appends each one to the vector
    // passed as context.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, 3, rgb.data(), 95);
    return out;
}

// JPEGs go through libjpeg-turbo, which writes flipped rows itself and leaves opaque pixels alone
// when asked to premultiply: every pixel is stb_image's within rounding, in every layout.
TEST(ImageDecode, JpegPixelsMatchStbImageFlippedOrNot) {
    constexpr int kWidth = 16;
    constexpr int kHeight = 24;
    const std::vector<uint8_t> jpeg = gradientJpeg(kWidth, kHeight);
    for (int components : {3, 4}) {
        int stbWidth = 0;
        int stbHeight = 0;
        int stored = 0;
        // stb_image's decode is the reference, read once per channel count and compared against
        // both flip settings.
        PixelBlock stb(stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &stbWidth, &stbHeight,
                                             &stored, components));
        ASSERT_TRUE(stb);
        for (bool flipY : {false, true}) {
            SCOPED_TRACE(std::to_string(components) + (flipY ? " flipped" : ""));
            int width = 0;
            int height = 0;
            PixelBlock pixels = decodeImageMemory(jpeg.data(), jpeg.size(), &width, &height, GL_UNSIGNED_BYTE,
                                                  components, true, flipY);
            ASSERT_TRUE(pixels);
            ASSERT_EQ(width, kWidth);
            ASSERT_EQ(height, kHeight);
            int worst = 0;
            for (int y = 0; y < height; ++y) {
                // With the flip, output row y must equal reference row height - 1 - y.
                const int stbY = flipY ? height - 1 - y : y;
                for (int x = 0; x < width; ++x) {
                    const auto got = pixelAt(pixels.get(), width, x, y, components);
                    const auto want = pixelAt(stb.get(), width, x, stbY, components);
                    for (int c = 0; c < components; ++c) {
                        worst = std::max(worst, std::abs(got[c] - want[c]));
                    }
                }
            }
            // worst holds the largest channel difference over every pixel, so a single misplaced
            // row fails the check.
            EXPECT_LE(worst, 3);
        }
    }
    int width = 0;
    int height = 0;
    PixelBlock pixels;
    // One pixel below 16 * 24 = 384 makes the JPEG over budget.
    setOptionString("maxImagePixels", std::to_string(kWidth * kHeight - 1));
    EXPECT_EQ(decodeJpegMemory(jpeg.data(), jpeg.size(), 4, false, pixels, &width, &height),
              JpegResult::OverBudget);
    NativeOptions::clear();
    // An over-budget decode leaves the output block empty.
    EXPECT_FALSE(pixels);
    // Cut inside the picture: declined (the library would fill grey rows), left to stb_image.
    EXPECT_EQ(decodeJpegMemory(jpeg.data(), jpeg.size() / 2, 4, false, pixels, &width, &height),
              JpegResult::Declined);
    // Two bytes are too few to be recognised as a JPEG at all, a different result from a cut
    // picture.
    EXPECT_EQ(decodeJpegMemory(jpeg.data(), 2, 4, false, pixels, &width, &height), JpegResult::NotJpeg);
}

TEST(ImageFormat, TableRowsAndChannelCounts) {
    // Each channel count maps to its unsigned-byte GL format with 8 bits per channel.
    const std::pair<int, GLenum> fromComponents[] = {
        {1, GL_LUMINANCE}, {2, GL_LUMINANCE_ALPHA}, {3, GL_RGB}, {4, GL_RGBA}};
    for (const auto& [components, format] : fromComponents) {
        const ImageFormat* row = findImageFormat(formatIdFromComponents(components));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->format, format);
        EXPECT_EQ(row->type, GLenum{GL_UNSIGNED_BYTE});
        EXPECT_EQ(row->bitsPerPixel, components * 8);
        EXPECT_EQ(componentsOfGlFormat(format), components);
    }
    // An unsupported count gives format id 0, and id 0 has no table row.
    EXPECT_EQ(formatIdFromComponents(5), 0);
    EXPECT_EQ(findImageFormat(0), nullptr);
    EXPECT_EQ(componentsOfGlFormat(GL_ALPHA), 1);
    // GL_ALPHA counts as one channel, while a depth format has no colour channel count and gives
    // 0.
    EXPECT_EQ(componentsOfGlFormat(GL_DEPTH_COMPONENT), 0);
}

}  // namespace
}  // namespace tavix
