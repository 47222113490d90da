// The bytes a compressed image must have, per format of the offered extensions: ETC1's 4x4 blocks
// of 8 bytes, and PVRTC's 4 or 2 bits a pixel over at least 8x8 or 16x8 pixels.
#include <gtest/gtest.h>

#include "runtime/render/webgl/CompressedTextureFormat.h"

namespace tavix {
namespace {

TEST(CompressedTextureFormat, ImageSizesFollowEachFormatsBlocksAndMinimum) {
    struct Row {
        const char* name;
        GLenum format;
        int64_t width;
        // Signed 64-bit sizes so negative dimensions reach imageSize, and a 64-bit byte count so
        // results past 32 bits can be checked.
        int64_t height;
        uint64_t bytes;
    };
    // Worked sizes: ETC1 5x5 rounds up to 2x2 blocks of 8 bytes, so 32; 0x7fffffff rounds up to
    // 2^29 blocks a side, so 2^58 blocks of 8 bytes is 2^61; PVRTC 4bpp 16x32 is 512 pixels at
    // half a byte, so 256.
    const Row rows[] = {
        {"ETC1 one block", GL_ETC1_RGB8_OES, 4, 4, 8},
        {"ETC1 one pixel", GL_ETC1_RGB8_OES, 1, 1, 8},
        {"ETC1 5x5, partial blocks", GL_ETC1_RGB8_OES, 5, 5, 32},
        {"ETC1 empty", GL_ETC1_RGB8_OES, 0, 0, 0},
        {"ETC1 2048 square", GL_ETC1_RGB8_OES, 2048, 2048, 2097152},
        {"ETC1 past 32 bits", GL_ETC1_RGB8_OES, 0x7fffffff, 0x7fffffff, uint64_t{1} << 61},
        {"PVRTC 4bpp 8x8", GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 8, 8, 32},
        {"PVRTC 4bpp one pixel as 8x8", GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 1, 1, 32},
        {"PVRTC 4bpp 16x32", GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 16, 32, 256},
        {"PVRTC 2bpp one pixel as 16x8", GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 1, 1, 32},
        {"PVRTC 2bpp 32x32", GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 32, 32, 256},
    };
    for (const Row& row : rows) {
        const CompressedTextureFormat* format = CompressedTextureFormat::find(row.format);
        ASSERT_NE(format, nullptr) << row.name;
        const CheckedSize size = format->imageSize(row.width, row.height);
        // The size must be valid before value() is read, so an overflow or refusal fails here
        // rather than comparing a meaningless number.
        ASSERT_TRUE(size.valid()) << row.name;
        EXPECT_EQ(size.value(), row.bytes) << row.name;
    }
    // A negative width gives an invalid size rather than a byte count.
    EXPECT_FALSE(CompressedTextureFormat::find(GL_ETC1_RGB8_OES)->imageSize(-4, 4).valid());
    EXPECT_EQ(CompressedTextureFormat::find(GL_COMPRESSED_RGB_S3TC_DXT1_EXT), nullptr)
        << "no extension of ours";
}

}  // namespace
}  // namespace tavix
