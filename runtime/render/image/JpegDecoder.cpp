#include "runtime/render/image/JpegDecoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "runtime/render/image/ImageDecoder.h"

namespace tavix {

namespace {

// No encoder writes more than a few dozen scans; a file of thousands makes every one of them a
// pass over the whole picture (libjpeg-turbo's own limit for hostile files is the same).
constexpr int kMaxScans = 500;
constexpr int kRowsPerRead = 16;

// The library's error manager first, so that its callbacks find the rest from the pointer they get.
struct DecodeContext {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    JpegResult failure = JpegResult::Declined;
    uint8_t* block = nullptr;
};

DecodeContext& contextOf(j_common_ptr info) {
    return *reinterpret_cast<DecodeContext*>(info->err);
}

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(contextOf(info).jump, 1);
}

// A warning means damaged data the library papered over (a cut file gets grey rows): leave the
// picture to the other decoder, which decides as it always has.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) {
        std::longjmp(contextOf(info).jump, 1);
    }
}

void onOutputMessage(j_common_ptr) {}

void onProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->progressive_mode && decompress->input_scan_number > kMaxScans) {
        contextOf(info).failure = JpegResult::TooManyScans;
        std::longjmp(contextOf(info).jump, 1);
    }
}

bool startsAsJpeg(const uint8_t* bytes, size_t count) {
    return count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Reads every row into `block`, bottom row first when flipped. False when a read gives no row.
bool readRows(jpeg_decompress_struct& info, uint8_t* block, size_t stride, bool flipY) {
    const JDIMENSION height = info.output_height;
    while (info.output_scanline < height) {
        JSAMPROW rows[kRowsPerRead];
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION wanted = std::min<JDIMENSION>(kRowsPerRead, height - first);
        for (JDIMENSION i = 0; i < wanted; ++i) {
            const JDIMENSION row = flipY ? height - 1 - (first + i) : first + i;
            rows[i] = block + static_cast<size_t>(row) * stride;
        }
        if (jpeg_read_scanlines(&info, rows, wanted) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

JpegResult decodeJpegMemory(const uint8_t* bytes, size_t count, int components, bool flipY, PixelBlock& out,
                            int* outWidth, int* outHeight) {
    if (!bytes || !startsAsJpeg(bytes, count) || (components != 3 && components != 4)) {
        return JpegResult::NotJpeg;
    }
    jpeg_decompress_struct info{};
    DecodeContext context;
    info.err = jpeg_std_error(&context.errors);
    context.errors.error_exit = onError;
    context.errors.emit_message = onMessage;
    context.errors.output_message = onOutputMessage;
    context.progress.progress_monitor = onProgress;
    if (setjmp(context.jump)) {
        std::free(context.block);
        jpeg_destroy_decompress(&info);
        return context.failure;
    }
    jpeg_create_decompress(&info);
    info.progress = &context.progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(count));
    jpeg_read_header(&info, TRUE);
    const uint64_t width = info.image_width;
    const uint64_t height = info.image_height;
    if (width == 0 || height == 0 || width * height > imagePixelBudget()) {
        jpeg_destroy_decompress(&info);
        return JpegResult::OverBudget;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Declined;
    }
    info.out_color_space = components == 4 ? JCS_EXT_RGBA : JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width != width || info.output_height != height ||
        info.output_components != components) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Declined;
    }
    // Under the budget of 2^32 pixels at most, so the size fits 64 bits many times over.
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
    context.block = static_cast<uint8_t*>(std::malloc(stride * static_cast<size_t>(height)));
    if (!context.block || !readRows(info, context.block, stride, flipY)) {
        std::free(context.block);
        jpeg_destroy_decompress(&info);
        return JpegResult::Declined;
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.reset(context.block);
    *outWidth = static_cast<int>(width);
    *outHeight = static_cast<int>(height);
    return JpegResult::Decoded;
}

}  // namespace tavix
