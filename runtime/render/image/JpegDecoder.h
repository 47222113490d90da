#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/render/image/PixelBlock.h"

namespace tavix {

// How a JPEG decode ended.
enum class JpegResult {
    Decoded,
    NotJpeg,     // no JPEG start marker
    Declined,    // a layout or a fault this decoder leaves to another (CMYK, a warning, a cut file)
    OverBudget,  // more pixels than the budget: no decoder should try it
    TooManyScans,
};

// Decodes a JPEG held in memory with libjpeg-turbo into 8-bit RGB (3) or RGBA (4, alpha 255),
// straight into the returned block, rows bottom first when `flipY`. The header's size is checked
// against the pixel budget before anything is allocated; a progressive file of more scans than any
// encoder writes is refused (each scan is a pass over the whole picture). Any warning the library
// raises declines the file, so damaged pictures keep the other decoder's reading.
JpegResult decodeJpegMemory(const uint8_t* bytes, size_t count, int components, bool flipY, PixelBlock& out,
                            int* outWidth, int* outHeight);

}  // namespace tavix
