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
// freed) where convertPixels gives none.
PixelBlock convertPixelsInPlace(PixelBlock pixels, int width, int height, int components, GLenum type);

}  // namespace tavix
