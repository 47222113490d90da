#include "oskit/app/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace oskit {

namespace {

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

}  // namespace

bool writePng(const std::string& path, const gl::Image& image, std::string* error) {
    if (image.empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        setError(error, "no image to write");
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        setError(error, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_stdio(&png, file.get(), 0, image.rgba.data(), 0, nullptr);
    if (!ok) {
        setError(error, std::string("cannot write PNG: ") + png.message);
        png_image_free(&png);
        return false;
    }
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
    png.format = PNG_FORMAT_RGBA;
    gl::Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        setError(error, "cannot decode " + path + ": " + png.message);
        png_image_free(&png);
        return {};
    }
    return image;
}

}  // namespace oskit
