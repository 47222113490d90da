/*
 * Checks the writers: PNG data URLs must round-trip to the same pixels, with an optional flip and
 * resize, and files are written as PNG or as JPEG at a quality mapped from script values.
 * PngOutputBuffer's growth rule and its refusal of writes too large to double for are checked
 * directly, as are dataUrlPayload and jpegQuality on edge inputs. The fixture gives each test its
 * own temporary folder, removed afterwards, and restores the PhotoAlbum directory that the last
 * test changes. Target sizes past the largest canvas must give no file and an empty data URL.
 */
#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/Base64.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/render/image/PhotoAlbum.h"
#include "runtime/render/image/PngOutputBuffer.h"

namespace tavix {
namespace {

// 3x2 RGBA pixels with every channel different.
const std::vector<uint8_t> kPixels = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                                      130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 255};

// Each test gets a folder named by process id and test name, so concurrent runs and separate tests
// never share files.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("image-encode-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The album directory is reset before the folder that may hold it is removed.
        PhotoAlbum::setDirectory({});
        std::filesystem::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

// Decodes a data URL's base64 payload to 4-channel pixels, giving an empty vector when it does not
// decode.
std::vector<uint8_t> decodeDataUrl(const std::string& url, int* width, int* height) {
    const std::string payload = dataUrlPayload(url);
    const std::string bytes = base64Decode(payload.data(), payload.size());
    PixelBlock pixels = decodeImageMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), width,
                                          height, GL_UNSIGNED_BYTE, 4, false, false);
    if (!pixels) {
        return {};
    }
    // width * height * 4 bytes: a 3 x 2 picture gives 24.
    return std::vector<uint8_t>(pixels.get(), pixels.get() + *width * *height * 4);
}

TEST(PngDataUrl, DecodesBackToIdenticalPixels) {
    const std::string url = encodePngDataUrl(kPixels.data(), 3, 2, false, 0, 0);
    // rfind at position 0 only matches at the start, so this checks for the prefix.
    ASSERT_EQ(url.rfind("data:image/png;base64,", 0), 0u);
    int width = 0;
    int height = 0;
    EXPECT_EQ(decodeDataUrl(url, &width, &height), kPixels);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

TEST(PngDataUrl, FlipWritesRowsBottomUp) {
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> flipped =
        decodeDataUrl(encodePngDataUrl(kPixels.data(), 3, 2, true, 0, 0), &width, &height);
    ASSERT_EQ(flipped.size(), kPixels.size());
    // A row is 3 pixels of 4 bytes, so the first 12 bytes read back must be the second input row
    // and the rest the first.
    EXPECT_TRUE(std::equal(flipped.begin(), flipped.begin() + 12, kPixels.begin() + 12));
    EXPECT_TRUE(std::equal(flipped.begin() + 12, flipped.end(), kPixels.begin()));
}

TEST(PngDataUrl, DifferentTargetSizeResizes) {
    int width = 0;
    int height = 0;
    // A 3 x 4 target gives 3 * 4 * 4 = 48 bytes.
    EXPECT_EQ(decodeDataUrl(encodePngDataUrl(kPixels.data(), 3, 2, false, 3, 4), &width, &height).size(),
              48u);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 4);
    // Null pixels give only the prefix with an empty payload.
    EXPECT_EQ(encodePngDataUrl(nullptr, 3, 2, false, 0, 0), "data:image/png;base64,");
}

TEST(DataUrlPayload, TakesTheBase64PartOrTheTextBeforeTheQuery) {
    // A base64 data URL gives what follows the comma, other text gives what precedes a query, and
    // a data URL that is not base64 or has no comma gives nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"data:image/png;base64,QUJD", "QUJD"},
        {"data:image/jpeg;base64,", ""},
        {"file.png?v=3", "file.png"},
        {"plain text", ""},
        {"data:image/png,QUJD", ""},
        {"data:image", ""},
    };
    for (const auto& [text, payload] : cases) {
        EXPECT_EQ(dataUrlPayload(text), payload) << text;
    }
}

TEST(PngOutputBuffer, GrowsToTwiceTheLargerOfCapacityAndWrite) {
    PngOutputBuffer buffer;
    const std::vector<uint8_t> bytes(25, 7);
    // From empty, a 10-byte write grows capacity to twice 10.
    EXPECT_TRUE(buffer.append(bytes.data(), 10));
    EXPECT_EQ(buffer.capacity(), 20u);
    // 35 bytes exceed 20, so capacity becomes twice the larger of 20 and 25, which is 50.
    EXPECT_TRUE(buffer.append(bytes.data(), 25));
    EXPECT_EQ(buffer.capacity(), 50u);
    EXPECT_EQ(buffer.length(), 35u);
    // take hands over the contents and leaves the buffer empty.
    const ByteBuffer taken = buffer.take();
    EXPECT_EQ(taken.size(), 35u);
    EXPECT_EQ(buffer.length(), 0u);
}

// A write whose room cannot be made is refused whole (the encoder then fails): doubling a size
// this large would wrap round to a small block and the copy would run past it.
TEST(PngOutputBuffer, RefusesAWriteItCannotMakeRoomFor) {
    PngOutputBuffer buffer;
    const std::vector<uint8_t> bytes(4, 7);
    ASSERT_TRUE(buffer.append(bytes.data(), bytes.size()));
    // Both sizes overflow when doubled; after each refusal the first 4 bytes and the capacity of
    // twice 4 are unchanged.
    for (const size_t count : {SIZE_MAX, SIZE_MAX / 2 + 1}) {
        EXPECT_FALSE(buffer.append(bytes.data(), count)) << count;
        EXPECT_EQ(buffer.length(), 4u);
        EXPECT_EQ(buffer.capacity(), 8u);
    }
    const ByteBuffer taken = buffer.take();
    EXPECT_EQ(std::vector<uint8_t>(taken.data(), taken.data() + taken.size()), bytes);
}

TEST(JpegQuality, MapsScriptQualityToOneToHundred) {
    // Values in (0, 1] scale by 100, with 0.001 giving 1; zero, negative, above 1 and NaN all give
    // 90.
    const std::pair<double, int> cases[] = {
        {0.92, 92}, {1.0, 100}, {0.8, 80}, {0.001, 1}, {0.0, 90}, {-1.0, 90}, {250.0, 90}, {NAN, 90},
    };
    for (const auto& [quality, expected] : cases) {
        EXPECT_EQ(jpegQuality(quality), expected) << quality;
    }
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    const ByteBuffer bytes = readFile(path);
    return std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

TEST_F(ScratchFolder, JpegIsWrittenAtTheMappedQuality) {
    for (double quality : {0.92, 0.3}) {
        const std::string file = path("out.jpg");
        // The file must equal, byte for byte, what stb_image_write produces for the same 4-channel
        // pixels at the mapped quality.
        writeImageFile(file, kPixels.data(), 3, 2, false, 0, 0, 4, quality, true);
        std::vector<uint8_t> expected;
        stbi_write_jpg_to_func(
            [](void* out, void* data, int size) {
                auto* bytes = static_cast<uint8_t*>(data);
                static_cast<std::vector<uint8_t>*>(out)->insert(
                    static_cast<std::vector<uint8_t>*>(out)->end(), bytes, bytes + size);
            },
            &expected, 3, 2, 4, kPixels.data(), jpegQuality(quality));
        EXPECT_EQ(fileBytes(file), expected) << quality;
    }
}

TEST_F(ScratchFolder, JpegWithFiveChannelsLeavesAnEmptyFile) {
    // Five channels cannot be written as a JPEG, yet the file is still created, with no bytes.
    writeImageFile(path("five.jpg"), kPixels.data(), 1, 1, false, 0, 0, 5, 0.9, true);
    EXPECT_TRUE(std::filesystem::exists(path("five.jpg")));
    EXPECT_EQ(std::filesystem::file_size(path("five.jpg")), 0u);
}

TEST_F(ScratchFolder, PngFileHoldsThePixelsAtTheTargetSize) {
    // A target of 0 by 0 keeps the source size, 6 by 4 enlarges it, and the 3-channel case writes
    // an RGB file.
    writeImageFile(path("same.png"), kPixels.data(), 3, 2, false, 0, 0, 4, 0, false);
    writeImageFile(path("big.png"), kPixels.data(), 3, 2, false, 6, 4, 4, 0, false);
    writeImageFile(path("rgb.png"), kPixels.data(), 2, 2, false, 2, 2, 3, 0, false);
    int width = 0;
    int height = 0;
    PixelBlock same = decodeImageFile(path("same.png"), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(same);
    EXPECT_TRUE(std::equal(kPixels.begin(), kPixels.end(), same.get()));
    ImageInfo info;
    ASSERT_TRUE(readImageInfoFile(path("big.png"), info));
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    ASSERT_TRUE(readImageInfoFile(path("rgb.png"), info));
    EXPECT_EQ(info.components, 3);
}

// Target sizes come from script (toTempFilePathSync's destWidth/destHeight): one beyond a browser's
// largest canvas is refused before its pixels are allocated, and no picture is left behind.
TEST_F(ScratchFolder, TargetSizeBeyondTheLargestCanvasIsRefused) {
    const struct {
        int width;
        int height;
    } targets[] = {{100000, 100000}, {INT32_MAX, 2}, {16385, 16384}};
    for (const auto& target : targets) {
        const std::string name = "big-" + std::to_string(target.width) + ".png";
        EXPECT_FALSE(writeImageFile(path(name.c_str()), kPixels.data(), 3, 2, false, target.width, target.height,
                                    4, 0, false))
            << target.width;
        // A refused PNG must not leave even an empty file.
        EXPECT_FALSE(std::filesystem::exists(path(name.c_str())));
        EXPECT_FALSE(writeImageFile(path("big.jpg"), kPixels.data(), 3, 2, false, target.width, target.height, 4,
                                    0.9, true))
            << target.width;
        // The data URL path refuses the same sizes and gives only the prefix.
        EXPECT_EQ(encodePngDataUrl(kPixels.data(), 3, 2, false, target.width, target.height),
                  "data:image/png;base64,")
            << target.width;
    }
}

TEST_F(ScratchFolder, DataUrlGoesIntoThePhotoAlbum) {
    PhotoAlbum::setDirectory(path("album"));
    const std::string url = encodePngDataUrl(kPixels.data(), 3, 2, false, 0, 0);
    // The given name is not used: the picture is saved as the album's first numbered file.
    saveDataUrlToFile("a/b.png", url);
    // A payload that does not decode as a picture is not saved, so no second numbered file
    // appears.
    saveDataUrlToFile("not-a-picture", "data:image/png;base64,QUJD");
    ASSERT_TRUE(std::filesystem::exists(path("album/IMG_0001.png")));
    EXPECT_FALSE(std::filesystem::exists(path("album/IMG_0002.png")));
    const std::string payload = dataUrlPayload(url);
    const std::string bytes = base64Decode(payload.data(), payload.size());
    // The album file holds exactly the decoded payload bytes, not a re-encoding.
    EXPECT_EQ(fileBytes(path("album/IMG_0001.png")), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace tavix
