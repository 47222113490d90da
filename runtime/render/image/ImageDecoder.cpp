#include "runtime/render/image/ImageDecoder.h"

#include <stb_image.h>

#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/image/PngDecoder.h"
#include "runtime/services/files/FileSystem.h"

namespace tavix {

namespace {

thread_local const char* t_failure = nullptr;

void noteFailure(const char* reason) {
    t_failure = reason ? reason : "unknown";
}

PixelBlock decodeBytes(const uint8_t* bytes, size_t count, int* width, int* height, int components) {
    if (!bytes || count == 0 || count > static_cast<size_t>(INT32_MAX)) {
        noteFailure("no data");
        return nullptr;
    }
    int stored = 0;
    PixelBlock pixels(
        stbi_load_from_memory(bytes, static_cast<int>(count), width, height, &stored, components));
    if (!pixels) {
        noteFailure(stbi_failure_reason());
        pixels = decodePngMemory(bytes, count, width, height, components);
    }
    return pixels;
}

// The steps every decode ends with: premultiply, flip, convert.
PixelBlock finish(PixelBlock pixels, int width, int height, GLenum type, int components, bool premultiply,
                  bool flipY) {
    if (!pixels) {
        return nullptr;
    }
    if (components == 4 && premultiply) {
        premultiplyAlpha(pixels.get(), pixels.get(), width, height, 1);
    }
    if (flipY) {
        flipRows(pixels.get(), pixels.get(), static_cast<size_t>(components) * width, height);
    }
    if (type == GL_UNSIGNED_BYTE) {
        return pixels;
    }
    return convertPixels(pixels.get(), width, height, components, type);
}

bool validComponents(int components) {
    return components >= 1 && components <= 4;
}

}  // namespace

bool readImageInfoMemory(const uint8_t* bytes, size_t count, ImageInfo& info) {
    if (!bytes || count == 0 || count > static_cast<size_t>(INT32_MAX)) {
        noteFailure("no data");
        return false;
    }
    if (!stbi_info_from_memory(bytes, static_cast<int>(count), &info.width, &info.height, &info.components)) {
        noteFailure(stbi_failure_reason());
        return false;
    }
    return true;
}

bool readImageInfoFile(const std::string& path, ImageInfo& info) {
    if (FileHandle file = openFile(path, "rb")) {
        const long position = std::ftell(file.get());
        const bool ok = stbi_info_from_file(file.get(), &info.width, &info.height, &info.components);
        std::fseek(file.get(), position, SEEK_SET);
        if (ok) {
            return true;
        }
        noteFailure(stbi_failure_reason());
    } else {
        noteFailure("can't fopen");
    }
    const ByteBuffer bytes = FileSystem::shared().readText(path, true);
    return !bytes.isEmpty() && readImageInfoMemory(bytes.data(), bytes.size(), info);
}

PixelBlock decodeImageMemory(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight, GLenum type,
                             int components, bool premultiply, bool flipY) {
    if (!validComponents(components)) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    PixelBlock pixels = decodeBytes(bytes, count, &width, &height, components);
    if (!pixels) {
        return nullptr;
    }
    *outWidth = width;
    *outHeight = height;
    return finish(std::move(pixels), width, height, type, components, premultiply, flipY);
}

PixelBlock decodeImageFile(const std::string& path, int* outWidth, int* outHeight, GLenum type,
                           int components, bool premultiply, bool flipY) {
    if (path.empty() || !validComponents(components)) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int stored = 0;
    PixelBlock pixels;
    if (FileHandle file = openFile(path, "rb")) {
        pixels.reset(stbi_load_from_file(file.get(), &width, &height, &stored, components));
        if (!pixels) {
            noteFailure(stbi_failure_reason());
        }
    } else {
        noteFailure("can't fopen");
    }
    if (!pixels) {
        const ByteBuffer bytes = FileSystem::shared().readText(path, true);
        if (bytes.isEmpty()) {
            return nullptr;
        }
        pixels = decodeBytes(bytes.data(), bytes.size(), &width, &height, components);
        if (!pixels) {
            return nullptr;
        }
    }
    *outWidth = width;
    *outHeight = height;
    return finish(std::move(pixels), width, height, type, components, premultiply, flipY);
}

std::string lastDecodeFailure() {
    return t_failure ? t_failure : "";
}

}  // namespace tavix
