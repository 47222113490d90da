/*
 * Turns 8-bit pixel buffers into PNG or JPEG bytes, data URLs or files, and pulls the Base64
 * payload back out of a data URL. PNG output goes through libpng into a memory buffer. writePng
 * catches libpng's error jump, and PngWrite owns the libpng structs so they are freed on every
 * exit. JPEG output goes through stb_image_write's callback interface. Target sizes given by
 * script pass through atTargetSize, which resizes with stb_image_resize only when the size differs
 * and refuses areas over kMaxBlankImagePixels. The stb_image_write vertical-flip flag is turned on
 * only around a JPEG write.
 */
#include "runtime/render/image/ImageEncoder.h"

#include <png.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "runtime/core/Base64.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/PhotoAlbum.h"
#include "runtime/render/image/PixelBlock.h"
#include "runtime/render/image/PngOutputBuffer.h"

namespace tavix {

namespace {

// Floor for the PNG output reservation, so even a tiny picture starts with a 16 KiB buffer.
constexpr size_t kMinimumPngBuffer = 16384;
constexpr int kDefaultJpegQuality = 90;
constexpr const char* kPngDataUrlPrefix = "data:image/png;base64,";

// Indexed by channel count; slot 0 is a placeholder, since the callers pass only 1 to 4 channels.
constexpr int kPngColorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                  PNG_COLOR_TYPE_RGBA};

// libpng's write callback: a failed append becomes png_error, which jumps back to the setjmp in
// writePng instead of returning.
void writeToBuffer(png_structp png, png_bytep bytes, png_size_t count) {
    if (!static_cast<PngOutputBuffer*>(png_get_io_ptr(png))->append(bytes, count)) {
        png_error(png, "out of memory for the PNG");
    }
}

// The output goes to memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

// Owns libpng's structs and the output buffer for one encode. Because it lives in the caller's
// frame, it survives libpng's longjmp, and its destructor frees the structs on every path, also
// when info was never created.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngOutputBuffer output;

    ~PngWrite() {
        if (png) {
            png_destroy_write_struct(&png, info ? &info : nullptr);
        }
    }
};

// Everything libpng's error jump may leave is owned by `write`, outside this frame. A row stride of
// 0 writes the one row at `pixels` for every line.
bool writePng(PngWrite& write, bool flipY, const uint8_t* pixels, int width, int height, int components,
              size_t rowStride) {
    // Any png_error raised by the steps below lands here with a nonzero value; the write then
    // reports failure and PngWrite cleans up.
    if (setjmp(png_jmpbuf(write.png))) {
        return false;
    }
    png_set_write_fn(write.png, &write.output, writeToBuffer, flushNothing);
    png_set_IHDR(write.png, write.info, width, height, 8, kPngColorTypes[components], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write.png, write.info);
    for (int i = 0; i < height; ++i) {
        // With flipY the last source row is written first: for height 3, rows go out as 2, 1, 0.
        const int row = flipY ? height - 1 - i : i;
        png_write_row(write.png, pixels + static_cast<size_t>(row) * rowStride);
    }
    png_write_end(write.png, nullptr);
    return true;
}

// The pixels at the target size: `pixels` itself when the size matches, else a resized copy held
// in `resized`; null when resizing fails. The target comes from script: one larger than a browser
// allows a canvas is refused before anything is allocated for it.
const uint8_t* atTargetSize(const uint8_t* pixels, int width, int height, int components, int targetWidth,
                            int targetHeight, PixelBlock& resized) {
    if (targetWidth == width && targetHeight == height) {
        return pixels;
    }
    // An area over the limit allocates nothing: 20000 x 20000 = 400,000,000 exceeds 268,435,456.
    if (targetWidth < 1 || targetHeight < 1 ||
        uint64_t(targetWidth) * uint64_t(targetHeight) > kMaxBlankImagePixels) {
        return nullptr;
    }
    const size_t size = static_cast<size_t>(targetWidth) * targetHeight * components;
    resized.reset(static_cast<uint8_t*>(std::malloc(size)));
    // A stride of 0 tells stb_image_resize that rows are tightly packed; on failure the copy is
    // dropped, so `resized` never holds a half-filled block.
    if (!resized || !stbir_resize_uint8(pixels, width, height, 0, resized.get(), targetWidth, targetHeight, 0,
                                        components)) {
        resized.reset();
        return nullptr;
    }
    return resized.get();
}

// stb_image_write callback; fwrite's result is not checked here, and stream errors surface later
// through ferror in writeImageFile.
void writeToFile(void* context, void* bytes, int count) {
    std::fwrite(bytes, 1, static_cast<size_t>(count), static_cast<std::FILE*>(context));
}

ByteBuffer encodePng(const uint8_t* pixels, int width, int height, int components, bool flipY,
                     size_t rowStride, size_t reserve) {
    PngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!write.png) {
        return {};
    }
    write.info = png_create_info_struct(write.png);
    // `reserve` is only a size hint, raised to kMinimumPngBuffer when smaller.
    if (!write.info || !write.output.reserve(reserve > kMinimumPngBuffer ? reserve : kMinimumPngBuffer)) {
        return {};
    }
    if (!writePng(write, flipY, pixels, width, height, components, rowStride)) {
        return {};
    }
    return write.output.take();
}

}  // namespace

ByteBuffer encodePngToMemory(bool flipY, const uint8_t* pixels, int width, int height, int components) {
    // Channel counts outside 1..4 would index past kPngColorTypes, so they are refused here.
    if (!pixels || width < 1 || height < 1 || components < 1 || components > 4) {
        return {};
    }
    // The hint is the size of raw RGBA data, whatever the channel count.
    const size_t raw = static_cast<size_t>(width) * 4 * height;
    return encodePng(pixels, width, height, components, flipY, static_cast<size_t>(width) * components, raw);
}

std::string encodeBlankPngDataUrl(int width, int height) {
    if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) > kMaxBlankImagePixels) {
        return "data:,";
    }
    // One zero row serves every line, so even a large canvas costs one row of memory.
    const std::vector<uint8_t> row(size_t(width) * 4u, 0);
    // A stride of 0 repeats the zero row for each line; a reserve of 0 falls back to the 16 KiB
    // minimum.
    const ByteBuffer png = encodePng(row.data(), width, height, 4, false, 0, 0);
    if (png.isEmpty()) {
        return "data:,";
    }
    return std::string(kPngDataUrlPrefix) + base64Encode(png.data(), png.size());
}

std::string encodePngDataUrl(const uint8_t* pixels, int width, int height, bool flipY, int targetWidth,
                             int targetHeight) {
    // The bare prefix is also the failure result, so each early return hands back just this.
    std::string url = kPngDataUrlPrefix;
    if (!pixels || width < 1 || height < 1) {
        return url;
    }
    // A target below 1 keeps that side's source size: a target of 0 x 50 for a 200 x 100 picture
    // gives 200 x 50.
    targetWidth = targetWidth < 1 ? width : targetWidth;
    targetHeight = targetHeight < 1 ? height : targetHeight;
    PixelBlock resized;
    const uint8_t* source = atTargetSize(pixels, width, height, 4, targetWidth, targetHeight, resized);
    if (!source) {
        return url;
    }
    // The pixels returned by atTargetSize are at the target size, so the target, not the source
    // size, describes them.
    const ByteBuffer png = encodePngToMemory(flipY, source, targetWidth, targetHeight);
    url += base64Encode(png.data(), png.size());
    return url;
}

std::string encodeJpegDataUrl(const uint8_t* pixels, int width, int height, bool flipY, double quality) {
    std::string url = "data:image/jpeg;base64,";
    if (!pixels || width < 1 || height < 1) {
        return url;
    }
    // Alpha is flattened onto black by scaling each colour by alpha/255 with rounding: 200 at
    // alpha 128 gives (25600 + 127) / 255 = 100.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const unsigned alpha = pixels[i * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            rgb[i * 3 + c] = static_cast<uint8_t>((pixels[i * 4 + c] * alpha + 127) / 255);
        }
    }
    std::vector<uint8_t> jpeg;
    auto append = [](void* context, void* data, int size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes,
                                                            bytes + size);
    };
    // stb_image_write keeps this flag between calls, so it is set just for this write and cleared
    // right after.
    stbi_flip_vertically_on_write(flipY ? 1 : 0);
    const bool encoded = stbi_write_jpg_to_func(append, &jpeg, width, height, 3, rgb.data(), jpegQuality(quality)) != 0;
    stbi_flip_vertically_on_write(0);
    if (encoded) {
        url += base64Encode(jpeg.data(), jpeg.size());
    }
    return url;
}

std::string dataUrlPayload(std::string_view text) {
    constexpr std::string_view kMarker = "data:image";
    constexpr size_t kBase64Marker = 8;  // ";base64,"
    // For "data:image/png;base64,AAAA" the slash is at 10 and the semicolon at 14, and the payload
    // starts 8 characters after the semicolon, at 22.
    const size_t marker = text.size() >= kMarker.size() ? text.find(kMarker) : std::string_view::npos;
    if (marker != std::string_view::npos) {
        const size_t slash = text.find('/', marker + kMarker.size());
        const size_t semicolon = slash == std::string_view::npos ? slash : text.find(';', slash + 1);
        // A URL without a ";" after its media type has no payload this reader understands.
        if (semicolon == std::string_view::npos || semicolon + kBase64Marker > text.size()) {
            return {};
        }
        return std::string(text.substr(semicolon + kBase64Marker));
    }
    // For text that is not an image data URL, the part before "?" is returned, or an empty string
    // when there is no "?".
    const size_t query = text.find('?');
    return query == std::string_view::npos ? std::string() : std::string(text.substr(0, query));
}

int jpegQuality(double quality) {
    // Written as a negated test so that NaN also gets the default.
    if (!(quality > 0 && quality <= 1)) {
        return kDefaultJpegQuality;
    }
    // Rounded to the nearest percent, then clamped: 0.92 gives 92, and 0.004 rounds to 0 and
    // becomes 1.
    const long q = std::lround(quality * 100);
    return q < 1 ? 1 : (q > 100 ? 100 : static_cast<int>(q));
}

bool writeImageFile(const std::string& path, const uint8_t* pixels, int width, int height, bool flipY,
                    int targetWidth, int targetHeight, int components, double quality, bool jpeg) {
    const bool usable = pixels && width >= 1 && height >= 1 && components >= 1 && components <= 4;
    targetWidth = targetWidth < 1 ? width : targetWidth;
    targetHeight = targetHeight < 1 ? height : targetHeight;
    PixelBlock resized;
    const uint8_t* source =
        usable ? atTargetSize(pixels, width, height, components, targetWidth, targetHeight, resized)
               : nullptr;
    // The file is opened before `source` is checked, so a JPEG request with unusable pixels still
    // opens the path for writing.
    if (jpeg) {
        FileHandle file = openFile(path, "wb");
        if (!file || !source) {
            return false;
        }
        if (flipY) {
            stbi_flip_vertically_on_write(1);
        }
        const bool encoded = stbi_write_jpg_to_func(writeToFile, file.get(), targetWidth, targetHeight,
                                                    components, source, jpegQuality(quality)) != 0;
        if (flipY) {
            stbi_flip_vertically_on_write(0);
        }
        // A write error inside fwrite is seen only here, after the buffered data is flushed and
        // the stream's error flag is read.
        return encoded && std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
    }
    if (!source) {
        return false;
    }
    // The PNG is built whole in memory first, so a failed encode writes no file at all.
    const ByteBuffer png = encodePngToMemory(flipY, source, targetWidth, targetHeight, components);
    return !png.isEmpty() && writeFile(path, png.data(), png.size());
}

// The name argument is not used; the decoded bytes go to the photo album whatever they hold, even
// when empty.
void saveDataUrlToFile(const std::string&, std::string_view dataUrl) {
    const std::string payload = dataUrlPayload(dataUrl);
    const std::string bytes = base64Decode(payload.data(), payload.size());
    PhotoAlbum::saveImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace tavix
