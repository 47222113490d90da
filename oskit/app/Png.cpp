/*
 * Writes RGBA8 images as PNG through libpng's low-level write API and reads any PNG back through
 * its simplified API. Writing builds a row table pointing into the image and encodes inside a
 * setjmp-guarded frame, whose error callback copies libpng's message into a 256-byte buffer and
 * jumps back. The file is then flushed and closed so that late write errors are reported. Reading
 * asks for RGBA output and decodes straight into a newly sized image.
 */
#include "oskit/app/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace oskit {

namespace {

// Closes the file on every early return; the success path releases it instead, so that fclose's
// result can be checked.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) {
            std::fclose(file);
        }
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void setError(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
}

// Screenshots are written as a program stops, where zlib's default level took most of the stop's
// CPU. Level 2 with the "up" filter on every row takes a third to a quarter of that CPU on game and
// screen frames, for files 15-22 % larger; bench_png_write measures both.
constexpr int kZlibLevel = 2;

// The error pointer is the caller's 256-byte buffer, and snprintf cuts longer messages short. The
// long jump lands at encodePng's setjmp, so this hook never returns to libpng.
void onPngError(png_structp png, png_const_charp text) {
    auto* message = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(message, 256, "%s", text);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Only plain C data lives in this frame: libpng's errors leave it by a long jump. `message` holds
// 256 bytes.
bool encodePng(std::FILE* file, int width, int height, png_bytepp rows, char* message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(message, 256, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The setjmp is armed before any call that can fail. After a jump, png_destroy_write_struct
    // frees the png struct and info.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) {
            std::snprintf(message, 256, "out of memory");
        }
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, kZlibLevel);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const gl::Image& image, std::string* error) {
    // The buffer must hold width*height*4 bytes; for example, 640x480 needs 1,228,800 bytes.
    if (image.empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        setError(error, "no image to write");
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        setError(error, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // The rows point into the image top row first, which is PNG's order. The const_cast is
        // only there because libpng's row type is not const.
        rows[y] = const_cast<png_bytep>(image.rgba.data() + y * static_cast<std::size_t>(image.width) * 4);
    }
    char message[256] = "";
    if (!encodePng(file.get(), image.width, image.height, rows.data(), message)) {
        setError(error, std::string("cannot write PNG: ") + message);
        return false;
    }
    // Bytes still sitting in stdio's buffer can only fail here, after libpng has returned success.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        setError(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    if (std::fclose(file.release()) != 0) {
        setError(error, "cannot close " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

gl::Image readPng(const std::string& path, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        setError(error, "cannot read " + path + ": " + png.message);
        return {};
    }
    // This is set after begin_read, so finish_read converts any colour type and depth to 8-bit
    // RGBA.
    png.format = PNG_FORMAT_RGBA;
    gl::Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 asks for packed rows of width*4 bytes, top first, which matches the
    // image's layout.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        setError(error, "cannot decode " + path + ": " + png.message);
        png_image_free(&png);
        return {};
    }
    return image;
}

}  // namespace oskit
