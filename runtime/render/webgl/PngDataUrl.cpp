/*
 * Converts an RGBA pixel buffer into a PNG data URL. Pixels are first copied into an outWidth x
 * outHeight buffer by nearest-pixel sampling, with rows flipped when bottomUp. libpng then encodes
 * those rows through a callback that appends into a byte vector, and the bytes are base64-encoded
 * behind the data-URL prefix.
 */
#include "runtime/render/webgl/PngDataUrl.h"

#include <png.h>

#include <vector>

#include "runtime/core/Base64.h"

namespace tavix {

namespace {

// libpng's write callback: the io pointer is the vector given to png_set_write_fn, so encoded
// chunks append in order.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

std::string encodePngDataUrl(const uint8_t* rgba, int width, int height, bool bottomUp, int outWidth,
                             int outHeight) {
    if (!rgba || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) {
        return {};
    }
    std::vector<uint8_t> rows(static_cast<size_t>(outWidth) * outHeight * 4);
    for (int y = 0; y < outHeight; ++y) {
        // The 64-bit product avoids int overflow. With height 100, outHeight 50 and y 49, sy is
        // 98, which stays below height because y < outHeight.
        int sy = static_cast<int>(static_cast<int64_t>(y) * height / outHeight);
        if (bottomUp) {
            sy = height - 1 - sy;
        }
        for (int x = 0; x < outWidth; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * width / outWidth);
            const uint8_t* from = rgba + (static_cast<size_t>(sy) * width + sx) * 4;
            uint8_t* to = rows.data() + (static_cast<size_t>(y) * outWidth + x) * 4;
            std::copy(from, from + 4, to);
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::vector<uint8_t> encoded;
    std::vector<png_bytep> rowPointers(outHeight);
    for (int y = 0; y < outHeight; ++y) {
        rowPointers[y] = rows.data() + static_cast<size_t>(y) * outWidth * 4;
    }
    // libpng jumps back here on an encoding error, so the structs are freed and an empty string
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &encoded, appendBytes, nullptr);
    png_set_IHDR(png, info, outWidth, outHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return "data:image/png;base64," + base64Encode(encoded.data(), encoded.size());
}

}  // namespace tavix
