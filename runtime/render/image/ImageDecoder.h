#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/render/image/PixelBlock.h"

namespace tavix {

// Size and channel count of an encoded picture, read from its header only.
struct ImageInfo {
    int width = 0;
    int height = 0;
    int components = 0;
};

// The most pixels a picture may have: the option "maxImagePixels", 64 Mi (8192 x 8192) by default.
// A header that claims more is refused before any decode allocates for it (a file of a few dozen
// bytes can claim a gigabyte).
uint64_t imagePixelBudget();

// Header reads: false (with lastDecodeFailure set) when the bytes or the file are no picture, or
// one beyond the pixel budget.
bool readImageInfoMemory(const uint8_t* bytes, size_t count, ImageInfo& info);
bool readImageInfoFile(const std::string& path, ImageInfo& info);
// Whether the picture decodes whole, at the size `info` (its header) gives: a truncated or
// corrupt picture whose header reads fine does not.
bool imageMemoryDecodes(const uint8_t* bytes, size_t count, const ImageInfo& info);
bool imageFileDecodes(const std::string& path, const ImageInfo& info);

// Decodes into `components` channels (1 to 4) of 8 bits: JPEGs and PNGs of 3 or 4 channels with
// libjpeg-turbo and libpng, the rest (and what those decline) with stb_image; then premultiplies (4 channels only), flips rows, and converts to a
// 16-bit `type` unless it is GL_UNSIGNED_BYTE. None on any failure, for a picture beyond the pixel
// budget, and when the decoded size is not the one its header gives.
PixelBlock decodeImageMemory(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight, GLenum type,
                             int components, bool premultiply, bool flipY);
// The same from a file; a file that does not open on disk is read through the file system, which
// also finds files in mounted packages and the bundle.
PixelBlock decodeImageFile(const std::string& path, int* outWidth, int* outHeight, GLenum type,
                           int components, bool premultiply, bool flipY);

// Pixels for a texture upload of a picture in `format` (ALPHA, LUMINANCE, LUMINANCE_ALPHA, RGB or
// RGBA) and `type`, converted as a browser converts an image for texImage2D: premultiplied when
// asked (before channels are dropped), flipped, channels taken from RGBA (luminance is red),
// packed for 16-bit types. None on any failure the decodes above have, and for a format and type
// that do not fit.
PixelBlock decodeTextureMemory(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight, GLenum format,
                               GLenum type, bool premultiply, bool flipY);
PixelBlock decodeTextureFile(const std::string& path, int* outWidth, int* outHeight, GLenum format, GLenum type,
                             bool premultiply, bool flipY);

// The last decoder failure text of this thread ("can't fopen" when a file did not open).
std::string lastDecodeFailure();

}  // namespace tavix
