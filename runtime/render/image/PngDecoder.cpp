#include "runtime/render/image/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/PixelOps.h"

namespace tavix {

namespace {

constexpr size_t kSignatureBytes = 8;
// Larger pictures are refused before any allocation (libpng's own default limit).
constexpr png_uint_32 kMaxDimension = 1000000;

struct MemoryReader {
    const uint8_t* bytes;
    size_t count;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->count - reader->position) {
        logMessage(LogError, "libpng_user_read_data past buffer");
        // Ending the read here keeps libpng from decoding whatever the output buffer held.
        png_error(png, "read past buffer");
    }
    std::memcpy(out, reader->bytes + reader->position, length);
    reader->position += length;
}

void onError(png_structp png, png_const_charp message) {
    logMessage(LogError, "libpng_user_error_fn : %s.", message);
    png_longjmp(png, 1);
}

// Warnings leave the picture whole (a known-bad colour profile, say), and many pictures carry one.
void onWarning(png_structp, png_const_charp message) {
    logMessage(LogDebug, "libpng_user_warning_fn : %s.", message);
}

// Runs on each row in libpng's own buffer after its other transforms, while the row is in cache: a
// separate pass afterwards would read the whole picture once more.
void premultiplyRow(png_structp, png_row_infop row, png_bytep data) {
    if (row->channels == 4 && row->bit_depth == 8) {
        premultiplyAlpha(data, data, static_cast<int>(row->width), 1, 1);
    }
}

// Sets the transforms that turn any PNG into 8-bit pixels of `wanted` channels (0: as expanded);
// whether the picture stores alpha (a channel or a transparency chunk).
bool setTransforms(png_structp png, png_infop info, int wanted) {
    const int colorType = png_get_color_type(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_set_interlace_handling(png);
    }
    const bool colour = (colorType & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (wanted == 0) {
        return alpha;
    }
    const bool wantColour = wanted >= 3;
    const bool wantAlpha = wanted == 2 || wanted == 4;
    if (colour && !wantColour) {
        png_set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, -1, -1);
    } else if (!colour && wantColour) {
        png_set_gray_to_rgb(png);
    }
    if (alpha && !wantAlpha) {
        png_set_strip_alpha(png);
    } else if (!alpha && wantAlpha) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    return alpha;
}

// Everything the read changes lives here, outside the frame that libpng's error jump returns to.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryReader reader{};
    PixelBlock pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    bool storedAlpha = true;

    ~PngRead() {
        if (png) {
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        }
    }
};

bool readPng(PngRead& read, int components, PngRowSteps steps) {
    if (setjmp(png_jmpbuf(read.png))) {
        return false;
    }
    png_structp png = read.png;
    png_infop info = read.info;
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC is still checked, which catches damage to the file; the Adler-32 sum over
    // the inflated rows (a fifth of the decode) would only catch a faulty encoder, and stb_image,
    // which reads what libpng refuses, never checks it.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_read_fn(png, &read.reader, readFromMemory);
    png_read_info(png, info);
    read.storedAlpha = setTransforms(png, info, components);
    if (steps.premultiply && components == 4 && read.storedAlpha) {
        png_set_read_user_transform_fn(png, premultiplyRow);
    }
    png_read_update_info(png, info);

    read.width = png_get_image_width(png, info);
    read.height = png_get_image_height(png, info);
    // The header is all that is known yet: a few bytes can claim a gigabyte of pixels.
    if (uint64_t{read.width} * read.height > imagePixelBudget()) {
        logMessage(LogError, "libpng: %ux%u is larger than the pixel budget", read.width, read.height);
        return false;
    }
    read.channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Callers size their reads by width x height x channels: anything else is refused.
    if (png_get_bit_depth(png, info) != 8 || (components != 0 && read.channels != components) ||
        rowBytes != static_cast<size_t>(read.width) * read.channels) {
        return false;
    }
    read.pixels.reset(static_cast<uint8_t*>(std::malloc(rowBytes * read.height)));
    if (!read.pixels) {
        return false;
    }
    read.rows.resize(read.height);
    for (png_uint_32 y = 0; y < read.height; ++y) {
        const png_uint_32 row = steps.flipY ? read.height - 1 - y : y;
        read.rows[y] = read.pixels.get() + static_cast<size_t>(row) * rowBytes;
    }
    png_read_image(png, read.rows.data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

PixelBlock decodePngMemory(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight, int components,
                           int* outComponents, bool* outStoredAlpha, PngRowSteps rows) {
    if (!bytes || count < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0 || components < 0 ||
        components > 4) {
        return nullptr;
    }
    PngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!read.png) {
        return nullptr;
    }
    read.info = png_create_info_struct(read.png);
    if (!read.info) {
        return nullptr;
    }
    read.reader = MemoryReader{bytes, count, 0};
    if (!readPng(read, components, rows)) {
        return nullptr;
    }
    if (outWidth) {
        *outWidth = static_cast<int>(read.width);
    }
    if (outHeight) {
        *outHeight = static_cast<int>(read.height);
    }
    if (outComponents) {
        *outComponents = read.channels;
    }
    if (outStoredAlpha) {
        *outStoredAlpha = read.storedAlpha;
    }
    return std::move(read.pixels);
}

}  // namespace tavix
