#include "runtime/render/image/PixelOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/core/Log.h"

namespace tavix {

namespace {

constexpr size_t kStackRowBytes = 8192;

using PackPixel = uint16_t (*)(const uint8_t* pixel);

uint16_t pack4444(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | p[3] >> 4);
}

// The alpha bit is alpha's top bit, as browsers pack it: a pixel under half opaque is clear.
uint16_t pack5551(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | p[3] >> 7);
}

uint16_t pack565(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
}

// Rounded to the nearest step, as GL stores colours it renders or copies into a 16-bit texture.
inline unsigned roundedTo(unsigned c, unsigned most) {
    return (c * most + 127u) / 255u;
}

uint16_t pack4444Rounded(const uint8_t* p) {
    return static_cast<uint16_t>(roundedTo(p[0], 15) << 12 | roundedTo(p[1], 15) << 8 | roundedTo(p[2], 15) << 4 |
                                 roundedTo(p[3], 15));
}

uint16_t pack5551Rounded(const uint8_t* p) {
    return static_cast<uint16_t>(roundedTo(p[0], 31) << 11 | roundedTo(p[1], 31) << 6 | roundedTo(p[2], 31) << 1 |
                                 p[3] >> 7);
}

uint16_t pack565Rounded(const uint8_t* p) {
    return static_cast<uint16_t>(roundedTo(p[0], 31) << 11 | roundedTo(p[1], 63) << 5 | roundedTo(p[2], 31));
}

struct PackedType {
    GLenum type;
    int components;
    PackPixel pack;
    PackPixel packRounded;
    const char* failure;
};

constexpr PackedType kPackedTypes[] = {
    {GL_UNSIGNED_SHORT_4_4_4_4, 4, pack4444, pack4444Rounded,
     "convert_pixels failed: GL_UNSIGNED_SHORT_4_4_4_4 with %d components"},
    {GL_UNSIGNED_SHORT_5_5_5_1, 4, pack5551, pack5551Rounded,
     "convert_pixels failed: GL_UNSIGNED_SHORT_5_5_5_1 with %d components"},
    {GL_UNSIGNED_SHORT_5_6_5, 3, pack565, pack565Rounded,
     "convert_pixels failed: GL_UNSIGNED_SHORT_5_6_5 with %d components"},
};

}  // namespace

namespace {

// c * a / 255 rounded to the nearest, as browsers store it (a truncated product read back a step
// darker): the sum and shift divide by 255 exactly for any product of two bytes.
inline uint8_t premultiplied(unsigned c, unsigned a) {
    const unsigned t = c * a + 128u;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

inline void premultiplyPixel(uint8_t* out, const uint8_t* in) {
    const unsigned a = in[3];
    out[0] = premultiplied(in[0], a);
    out[1] = premultiplied(in[1], a);
    out[2] = premultiplied(in[2], a);
    out[3] = in[3];
}

// The alpha bytes of two RGBA pixels in one 64-bit word, whatever the byte order.
uint64_t alphaMask() {
    const uint8_t bytes[8] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    uint64_t mask = 0;
    std::memcpy(&mask, bytes, sizeof mask);
    return mask;
}

// Whether all `Pixels` pixels at `in` are opaque: their words ANDed, which compilers turn into a
// few vector instructions.
template <int Pixels>
bool allOpaque(const uint8_t* in, uint64_t mask) {
    uint64_t all = ~uint64_t{0};
    for (int i = 0; i < Pixels / 2; ++i) {
        uint64_t word = 0;
        std::memcpy(&word, in + i * 8, sizeof word);
        all &= word;
    }
    return (all & mask) == mask;
}

}  // namespace

void premultiplyAlpha(uint8_t* destination, const uint8_t* source, int width, int height, int rowAlignment) {
    if (!destination || !source || width <= 0 || height <= 0) {
        return;
    }
    const size_t alignment = rowAlignment > 0 ? static_cast<size_t>(rowAlignment) : 1;
    const size_t stride = (static_cast<size_t>(width) * 4 + alignment - 1) / alignment * alignment;
    const bool inPlace = destination == source;
    const uint64_t mask = alphaMask();
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t* in = source + y * stride;
        uint8_t* out = destination + y * stride;
        int x = 0;
        // Opaque pixels stay as they are (times 256, shifted back), and most of a picture is
        // opaque: runs of sixteen, and of four within the others, are only copied, or left alone
        // in place. The pass then costs about one read of the picture.
        for (; x + 16 <= width; x += 16, in += 64, out += 64) {
            if (allOpaque<16>(in, mask)) {
                if (!inPlace) {
                    std::memcpy(out, in, 64);
                }
                continue;
            }
            for (int run = 0; run < 64; run += 16) {
                if (allOpaque<4>(in + run, mask)) {
                    if (!inPlace) {
                        std::memcpy(out + run, in + run, 16);
                    }
                    continue;
                }
                for (int i = run; i < run + 16; i += 4) {
                    premultiplyPixel(out + i, in + i);
                }
            }
        }
        for (; x < width; ++x, in += 4, out += 4) {
            premultiplyPixel(out, in);
        }
    }
}

void flipRows(uint8_t* destination, const uint8_t* source, size_t rowBytes, size_t rows) {
    if (!destination || !source || rowBytes == 0) {
        return;
    }
    if (destination != source) {
        for (size_t i = 0; i < rows; ++i) {
            std::memcpy(destination + (rows - 1 - i) * rowBytes, source + i * rowBytes, rowBytes);
        }
        return;
    }
    uint8_t stackRow[kStackRowBytes];
    std::vector<uint8_t> heapRow;
    uint8_t* temp = stackRow;
    if (rowBytes > kStackRowBytes) {
        heapRow.resize(rowBytes);
        temp = heapRow.data();
    }
    for (size_t i = 0; i < rows / 2; ++i) {
        uint8_t* top = destination + i * rowBytes;
        uint8_t* bottom = destination + (rows - 1 - i) * rowBytes;
        std::memcpy(temp, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, temp, rowBytes);
    }
}

namespace {

// The table row for `type`, or null; logs a channel count that does not fit it.
const PackedType* packedTypeFor(int components, GLenum type) {
    for (const PackedType& packed : kPackedTypes) {
        if (packed.type != type) {
            continue;
        }
        if (components != packed.components) {
            logMessage(LogError, packed.failure, components);
            return nullptr;
        }
        return &packed;
    }
    return nullptr;
}

// Packs `count` pixels forward; `out` may be `pixels`: pixel i is read before its two bytes are
// written, and every packed type has at least three channels, so no later pixel is overwritten.
void packPixels(const PackedType& packed, const uint8_t* pixels, size_t count, uint16_t* out, bool rounded = false) {
    const PackPixel pack = rounded ? packed.packRounded : packed.pack;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t value = pack(pixels + i * packed.components);
        std::memcpy(out + i, &value, sizeof value);
    }
}

}  // namespace

PixelBlock convertPixels(const uint8_t* pixels, int width, int height, int components, GLenum type) {
    const PackedType* packed = packedTypeFor(components, type);
    if (!packed || !pixels || width <= 0 || height <= 0) {
        return nullptr;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    PixelBlock block(static_cast<uint8_t*>(std::malloc(count * 2)));
    if (!block) {
        return nullptr;
    }
    packPixels(*packed, pixels, count, reinterpret_cast<uint16_t*>(block.get()));
    return block;
}

PixelBlock convertPixelsInPlace(PixelBlock pixels, int width, int height, int components, GLenum type, bool rounded) {
    const PackedType* packed = packedTypeFor(components, type);
    if (!packed || !pixels || width <= 0 || height <= 0) {
        return nullptr;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    packPixels(*packed, pixels.get(), count, reinterpret_cast<uint16_t*>(pixels.get()), rounded);
    // Give back the half (or more) the packed pixels no longer use; a refused shrink keeps the block.
    uint8_t* block = pixels.release();
    if (void* smaller = std::realloc(block, count * 2)) {
        block = static_cast<uint8_t*>(smaller);
    }
    return PixelBlock(block);
}

void premultiplyAlphaTruncated(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        for (int c = 0; c < 3; ++c) {
            pixels[c] = premultipliedTruncated(pixels[c], pixels[3]);
        }
    }
}

void unpremultiplyAlpha(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned a = pixels[3];
        if (a == 0 || a == 255) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            pixels[c] = static_cast<uint8_t>(std::min(255u, (pixels[c] * 255u + a / 2) / a));
        }
    }
}

int textureComponents(GLenum format) {
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
            return 1;
        case GL_LUMINANCE_ALPHA:
            return 2;
        case GL_RGB:
            return 3;
        case GL_RGBA:
            return 4;
        default:
            return 0;
    }
}

void reduceChannels(uint8_t* pixels, size_t count, GLenum format) {
    const uint8_t* in = pixels;
    uint8_t* out = pixels;
    // Forward in place: pixel i is read before its bytes, which lie at or before its own, are written.
    for (size_t i = 0; i < count; ++i, in += 4) {
        const uint8_t r = in[0], g = in[1], b = in[2], a = in[3];
        switch (format) {
            case GL_ALPHA:
                *out++ = a;
                break;
            case GL_LUMINANCE:
                *out++ = r;
                break;
            case GL_LUMINANCE_ALPHA:
                *out++ = r;
                *out++ = a;
                break;
            case GL_RGB:
                *out++ = r;
                *out++ = g;
                *out++ = b;
                break;
            default:
                return;
        }
    }
}

PixelBlock packRgbaPixels(PixelBlock pixels, int width, int height, GLenum format, GLenum type, bool rounded) {
    const int components = textureComponents(format);
    if (!pixels || components == 0) {
        return nullptr;
    }
    if (components != 4) {
        reduceChannels(pixels.get(), static_cast<size_t>(width) * static_cast<size_t>(height), format);
    }
    if (type == GL_UNSIGNED_BYTE) {
        return pixels;
    }
    return convertPixelsInPlace(std::move(pixels), width, height, components, type, rounded);
}

}  // namespace tavix
