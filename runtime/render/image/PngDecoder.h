#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/render/image/PixelBlock.h"

namespace tavix {

// Decodes a PNG held in memory with libpng into 8-bit channels: palettes and transparency chunks
// are expanded, 16-bit channels stripped, grey widened to RGB or colour reduced to grey, and an
// alpha channel added or dropped so that every pixel has exactly `components` channels (1 to 4;
// 0 keeps the picture's own count after expansion). The block holds width x height x channels
// bytes; `outComponents` gets the channel count, `outStoredAlpha` whether the picture itself has
// alpha (a channel or a transparency chunk). None for anything that is not a readable PNG.
// `rows` asks for the finishing steps done while each row is written: premultiplied (four channels
// of a picture that stores alpha; others need none) and bottom row first.
struct PngRowSteps {
    bool premultiply = false;
    bool flipY = false;
};
PixelBlock decodePngMemory(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight, int components,
                           int* outComponents = nullptr, bool* outStoredAlpha = nullptr,
                           PngRowSteps rows = {});

}  // namespace tavix
