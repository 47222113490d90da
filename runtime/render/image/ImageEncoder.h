#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/ByteBuffer.h"

namespace tavix {

// PNG of 8-bit pixels with `components` channels (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), rows
// bottom-up when flipY is set; empty on failure.
ByteBuffer encodePngToMemory(bool flipY, const uint8_t* pixels, int width, int height, int components = 4);

// "data:image/png;base64," and the Base64 of the RGBA pixels as a PNG, resized first when the
// target differs (a target below 1 keeps that side's size). Only the prefix on failure.
std::string encodePngDataUrl(const uint8_t* pixels, int width, int height, bool flipY, int targetWidth,
                             int targetHeight);

// "data:image/jpeg;base64," and the Base64 of the RGBA pixels (straight alpha) as a JPEG of
// `quality` (0..1, see jpegQuality), drawn over black as browsers flatten a canvas; only the prefix
// on failure.
std::string encodeJpegDataUrl(const uint8_t* pixels, int width, int height, bool flipY, double quality);

// The largest canvas area that a blank image is made for, as browsers limit canvases.
constexpr uint64_t kMaxBlankImagePixels = 268435456;

// A fully transparent black PNG of the size as a data URL; "data:," for an empty size or one over
// kMaxBlankImagePixels, as a browser gives for such a canvas.
std::string encodeBlankPngDataUrl(int width, int height);

// The Base64 text of an image data URL; of any other text with a query, the text before "?".
std::string dataUrlPayload(std::string_view text);

// The JPEG quality (1..100) for a script's quality in 0..1, where 1 is best: 0.92 gives 92. Values
// outside (0, 1] (which includes an absent argument, read as 0) give the default 90.
int jpegQuality(double quality);

// Writes the pixels (`components` channels) as a PNG, or as a JPEG of `quality` (0..1), resized to
// the target size first (a target below 1 keeps that side's size; one over kMaxBlankImagePixels is
// refused). False when the file could not be written whole (a PNG is then not written at all; a
// JPEG may leave a partial file).
bool writeImageFile(const std::string& path, const uint8_t* pixels, int width, int height, bool flipY,
                    int targetWidth, int targetHeight, int components, double quality, bool jpeg);

// Saves the picture of an image data URL into the photo album.
void saveDataUrlToFile(const std::string& name, std::string_view dataUrl);

}  // namespace tavix
