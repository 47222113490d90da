/*
 * Stores encoded picture bytes as a new file in the album directory, which is the file-scope path
 * given to setDirectory or, while that path is empty, "Pictures" under the application's data
 * directory. saveImage rejects bytes whose image header readImageInfoMemory cannot read, creates
 * the directory, and takes the extension from the first table signature matching the leading bytes
 * ("img" if none does).
 */
#include "runtime/render/image/PhotoAlbum.h"

#include <algorithm>
#include <cstdio>

#include "oskit/app/AppPaths.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/ImageDecoder.h"

namespace tavix {

namespace {

std::string g_directory;

struct Signature {
    const char* bytes;
    size_t length;
    const char* extension;
};

constexpr Signature kSignatures[] = {
    {"\x89PNG", 4, "png"},
    {"\xFF\xD8\xFF", 3, "jpg"},
    {"GIF8", 4, "gif"},
    {"BM", 2, "bmp"},
};

const char* extensionOf(const uint8_t* bytes, size_t count) {
    for (const Signature& signature : kSignatures) {
        if (count >= signature.length && std::equal(signature.bytes, signature.bytes + signature.length,
                                                    reinterpret_cast<const char*>(bytes))) {
            return signature.extension;
        }
    }
    return "img";
}

}  // namespace

std::string PhotoAlbum::directory() {
    return g_directory.empty() ? oskit::AppPaths::dataDirectory() + "/Pictures" : g_directory;
}

void PhotoAlbum::setDirectory(std::string path) {
    g_directory = std::move(path);
}

std::string PhotoAlbum::saveImage(const uint8_t* bytes, size_t count) {
    ImageInfo info;
    if (!readImageInfoMemory(bytes, count, info)) {
        return {};
    }
    const std::string dir = directory();
    if (!makeDirectories(dir)) {
        return {};
    }
    const char* extension = extensionOf(bytes, count);
    // Names run from IMG_0001 to IMG_99999, because %04d pads only up to four digits; when all of
    // them are taken nothing is written.
    for (int number = 1; number < 100000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%04d.%s", number, extension);
        const std::string path = dir + name;
        // The first name that is not a regular file is used; a failed write returns empty without
        // trying the next number.
        if (!isRegularFile(path)) {
            return writeFile(path, bytes, count) ? path : std::string();
        }
    }
    return {};
}

}  // namespace tavix
