#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

#include "runtime/render/image/PixelBlock.h"

namespace tavix {

// Multiplies r, g and b of every RGBA pixel by its alpha; rows are width x 4 bytes rounded up to
// `rowAlignment`. `destination` may be `source`.
void premultiplyAlpha(uint8_t* destination, const uint8_t* source, int width, int height, int rowAlignment);

// Reverses the order of `rows` rows of `rowBytes` each; in place when destination is source.
void flipRows(uint8_t* destination, const uint8_t* source, size_t rowBytes, size_t rows);

// 8-bit channels packed into one 16-bit value per pixel for GL_UNSIGNED_SHORT_4_4_4_4 and
// GL_UNSIGNED_SHORT_5_5_5_1 (4 channels) or GL_UNSIGNED_SHORT_5_6_5 (3 channels); none for other
// types or a channel count that does not fit the type.
PixelBlock convertPixels(const uint8_t* pixels, int width, int height, int components, GLenum type);
// The same packed into the block that holds the 8-bit pixels, which then shrinks; none (the block
// freed) where convertPixels gives none. `rounded`: each channel to its nearest step, as GL packs
// what it copies (a browser's canvas uploads), not cut to its top bits (a browser's image uploads).
PixelBlock convertPixelsInPlace(PixelBlock pixels, int width, int height, int components, GLenum type,
                                bool rounded = false);

// c x a / 255 as browsers premultiply typed-array uploads: a float product, truncated (pictures,
// canvases and ImageData round instead).
inline uint8_t premultipliedTruncated(unsigned c, unsigned a) {
    return static_cast<uint8_t>(static_cast<float>(c) * (static_cast<float>(a) / 255.0f));
}
// premultipliedTruncated on r, g and b of `count` packed RGBA pixels.
void premultiplyAlphaTruncated(uint8_t* pixels, size_t count);

// Divides r, g and b of `count` RGBA pixels by their alpha, rounded to the nearest, as browsers
// take premultiplied pictures (canvases) back to straight alpha; pixels with alpha 0 or 255 stay.
void unpremultiplyAlpha(uint8_t* pixels, size_t count);

// Channels of a texture format: 1 (ALPHA, LUMINANCE), 2, 3 or 4; 0 for other formats.
int textureComponents(GLenum format);

// `count` RGBA pixels turned in place into `format`'s channels as browsers convert a picture for a
// texture: luminance is red (no weighting), alpha is alpha, RGB drops alpha. RGBA stays.
void reduceChannels(uint8_t* pixels, size_t count, GLenum format);

// RGBA pixels (premultiplied and flipped as the upload wants them) in `format` and `type` for
// texImage2D: channels reduced, then packed into 16 bits unless `type` is GL_UNSIGNED_BYTE; none
// for a format or a format and type pair that does not fit.
PixelBlock packRgbaPixels(PixelBlock pixels, int width, int height, GLenum format, GLenum type,
                          bool rounded = false);

}  // namespace tavix
