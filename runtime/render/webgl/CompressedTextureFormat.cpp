/*
 * Looks up the compressed formats WebGL extensions offer and computes an image's byte size from
 * its block grid.
 */
#include "runtime/render/webgl/CompressedTextureFormat.h"

#include <algorithm>
#include <iterator>

#include "runtime/render/webgl/WebGLExtension.h"

namespace tavix {

namespace {

constexpr CompressedTextureFormat kFormats[] = {
    {GL_ETC1_RGB8_OES, WebGLExtension::kCompressedTextureETC1, 4, 4, 8, 0, 0},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, WebGLExtension::kCompressedTexturePVRTC, 4, 4, 8, 8, 8},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, WebGLExtension::kCompressedTexturePVRTC, 4, 4, 8, 8, 8},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, WebGLExtension::kCompressedTexturePVRTC, 8, 4, 8, 16, 8},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, WebGLExtension::kCompressedTexturePVRTC, 8, 4, 8, 16, 8},
};

// Blocks needed to cover `pixels` (at least `minimum`) with blocks `block` wide.
CheckedSize blocks(int64_t pixels, uint32_t minimum, uint32_t block) {
    // Small sizes are first raised to the minimum, then rounded up to whole blocks. For the 8x4,
    // 8-byte row with minimum 16x8, a 10x3 image gives 16 → 2 blocks wide and 8 → 2 blocks high,
    // so 2*2*8 = 32 bytes. An invalid rounding is passed on undivided.
    const CheckedSize covered = roundUp(CheckedSize::fromSigned(std::max<int64_t>(pixels, minimum)), block);
    return covered.valid() ? CheckedSize(covered.value() / block) : covered;
}

}  // namespace

const CompressedTextureFormat* CompressedTextureFormat::find(GLenum format) {
    const auto* row = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [format](const CompressedTextureFormat& f) { return f.format == format; });
    return row == std::end(kFormats) ? nullptr : row;
}

CheckedSize CompressedTextureFormat::imageSize(int64_t width, int64_t height) const {
    if (width < 0 || height < 0) {
        return CheckedSize::invalid();
    }
    return blocks(width, minWidth, blockWidth) * blocks(height, minHeight, blockHeight) * blockBytes;
}

}  // namespace tavix
