#include "runtime/render/image/ImageDecoder.h"

#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "runtime/core/NativeOptions.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/JpegDecoder.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/image/PngDecoder.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"

namespace tavix {

namespace {

thread_local const char* t_failure = nullptr;

constexpr uint64_t kDefaultPixelBudget = uint64_t{8192} * 8192;
constexpr const char* kOverBudget = "the picture is larger than the pixel budget";

void noteFailure(const char* reason) {
    t_failure = reason ? reason : "unknown";
}

// Radiance HDR is no picture format a page shows, and stb_image's reader of it spins for ever on
// a file cut inside a run-length scanline (a zero count makes no progress): refused from its header.
bool isRadianceHdr(const uint8_t* bytes, size_t count) {
    if (stbi_is_hdr_from_memory(bytes, static_cast<int>(count))) {
        noteFailure("Radiance HDR pictures are not decoded");
        return true;
    }
    return false;
}

// stb_image grows its buffer to a PNG chunk's stated length before it reads the chunk: a damaged
// length field of a small file costs an allocation of up to 4 GiB (and a copy of what came
// before). A chunk longer than what follows it fails there anyway, so such a PNG goes no further.
// IEND's length is never read. Not a PNG: true.
bool pngChunksFit(const uint8_t* bytes, size_t count) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (count < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), bytes)) {
        return true;
    }
    // Each turn moves at least 12 bytes on: the walk ends with the file.
    size_t at = sizeof kSignature;
    while (count - at >= 8) {
        const uint64_t length = (uint64_t{bytes[at]} << 24) | (uint64_t{bytes[at + 1]} << 16) |
                                (uint64_t{bytes[at + 2]} << 8) | uint64_t{bytes[at + 3]};
        if (std::equal(bytes + at + 4, bytes + at + 8, "IEND")) {
            return true;
        }
        const uint64_t whole = 12 + length;
        if (whole > count - at) {
            noteFailure("a PNG chunk is longer than the file");
            return false;
        }
        at += static_cast<size_t>(whole);
    }
    return true;
}

// False (noted) for a size beyond the budget or none at all.
bool withinBudget(int width, int height) {
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > imagePixelBudget()) {
        noteFailure(kOverBudget);
        return false;
    }
    return true;
}

// Decoded pixels with what the picture itself stores: whether it has an alpha channel.
struct Decoded {
    PixelBlock pixels;
    int width = 0;
    int height = 0;
    bool alpha = true;
    bool premultiplied = false;  // or no premultiply asked for
    bool flipped = false;        // rows already bottom first
};

// Whether the decoded size is the header's; notes the failure when not.
bool atHeaderSize(const Decoded& decoded, bool header, int headerWidth, int headerHeight) {
    if (header && (decoded.width != headerWidth || decoded.height != headerHeight)) {
        noteFailure("the decoded size is not the header's");
        return false;
    }
    return true;
}

// PNGs in three or four channels with libpng first: its inflate takes about two thirds of
// stb_image's time, and both give the same pixels in those layouts (grey from colour they weigh
// differently, so one and two channels stay stb_image's); it premultiplies and flips while it
// writes each row, which spares two passes over the picture. Then stb_image, whose channel count tells
// whether the picture has alpha; then libpng for the PNGs stb_image refuses (taken to have alpha:
// the premultiply pass is only skipped when known idle). A PNG libpng refuses (an Apple-crushed
// one, a wrong checksum) still gets stb_image's reading.
// JPEGs in three or four channels with libjpeg-turbo before all: it decodes straight into the final
// block (flipped while it writes) in about two thirds of stb_image's time; the files it declines
// (CMYK, damaged ones) keep stb_image's reading.
Decoded decodeBytes(const uint8_t* bytes, size_t count, int components, bool premultiply, bool flipY) {
    Decoded out;
    if (!bytes || count == 0 || count > static_cast<size_t>(INT32_MAX)) {
        noteFailure("no data");
        return out;
    }
    if (isRadianceHdr(bytes, count)) {
        return out;
    }
    // stb_image allocates the whole picture before it reads the first pixel: the header is
    // checked first, and the decoded size against it after.
    int headerWidth = 0;
    int headerHeight = 0;
    int stored = 0;
    const bool header =
        stbi_info_from_memory(bytes, static_cast<int>(count), &headerWidth, &headerHeight, &stored);
    if (header && !withinBudget(headerWidth, headerHeight)) {
        return out;
    }
    if (components >= 3) {
        switch (decodeJpegMemory(bytes, count, components, flipY, out.pixels, &out.width, &out.height)) {
            case JpegResult::Decoded:
                out.alpha = false;
                out.flipped = flipY;
                if (!atHeaderSize(out, header, headerWidth, headerHeight)) {
                    out.pixels.reset();
                }
                return out;
            case JpegResult::OverBudget:
                noteFailure(kOverBudget);
                return out;
            case JpegResult::TooManyScans:
                noteFailure("the picture has more scans than any encoder writes");
                return out;
            case JpegResult::NotJpeg:
            case JpegResult::Declined:
                break;
        }
    }
    const bool pngFirst = components >= 3;
    if (pngFirst) {
        out.pixels = decodePngMemory(bytes, count, &out.width, &out.height, components, nullptr, &out.alpha,
                                     PngRowSteps{premultiply, flipY});
        if (out.pixels) {
            out.premultiplied = true;
            out.flipped = flipY;
            if (!atHeaderSize(out, header, headerWidth, headerHeight)) {
                out.pixels.reset();
            }
            return out;
        }
    }
    if (pngChunksFit(bytes, count)) {
        out.pixels.reset(stbi_load_from_memory(bytes, static_cast<int>(count), &out.width, &out.height,
                                               &stored, components));
        if (out.pixels) {
            if (!atHeaderSize(out, header, headerWidth, headerHeight)) {
                out.pixels.reset();
                return out;
            }
            out.alpha = stored == 2 || stored == 4;
            return out;
        }
        noteFailure(stbi_failure_reason());
    }
    out.alpha = true;
    if (!pngFirst) {
        out.pixels = decodePngMemory(bytes, count, &out.width, &out.height, components);
    }
    return out;
}

// A game's picture (its path begins in a root) is opened by walking from the root, so that a link
// swapped in after the load's check cannot lead out; the runtime's own pictures open as named.
// O_NONBLOCK: a FIFO in place of a picture must not stall the open.
UniqueFd openPicture(const std::string& path) {
    if (GameFileAccess::startsInARoot(path)) {
        return GameFileAccess::open(path, O_RDONLY | O_NONBLOCK);
    }
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// The whole file in one read, or an empty buffer when it does not open or read. Decoding from
// memory spares stb_image's small buffered reads through stdio.
ByteBuffer readWholeFile(const std::string& path) {
    ByteBuffer bytes;
    UniqueFd file = openPicture(path);
    if (!file) {
        return bytes;
    }
    const int fd = file.get();
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<uint64_t>(info.st_size) <= static_cast<uint64_t>(INT32_MAX)) {
        const size_t size = static_cast<size_t>(info.st_size);
        if (auto* block = static_cast<uint8_t*>(std::malloc(size))) {
            size_t done = 0;
            while (done < size) {
                const ssize_t got = ::read(fd, block + done, size - done);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got <= 0) {
                    break;  // shorter than it was a moment ago: decode what is there
                }
                done += static_cast<size_t>(got);
            }
            bytes.adopt(block, done);
        }
    }
    return bytes;
}

// Mounted packages and the bundle hold relative names only; an absolute path was the file itself.
ByteBuffer readFromPackagesOrBundle(const std::string& path) {
    return isAbsolutePath(path) ? ByteBuffer() : FileSystem::shared().readText(path, true);
}

// The steps every decode ends with, in the decoded block: premultiply (not for pictures without
// alpha, whose pixels it would leave as they are), flip, convert.
PixelBlock finish(Decoded decoded, GLenum type, int components, bool premultiply, bool flipY) {
    PixelBlock pixels = std::move(decoded.pixels);
    if (!pixels) {
        return nullptr;
    }
    const int width = decoded.width;
    const int height = decoded.height;
    if (components == 4 && premultiply && decoded.alpha && !decoded.premultiplied) {
        premultiplyAlpha(pixels.get(), pixels.get(), width, height, 1);
    }
    if (flipY && !decoded.flipped) {
        flipRows(pixels.get(), pixels.get(), static_cast<size_t>(components) * width, height);
    }
    if (type == GL_UNSIGNED_BYTE) {
        return pixels;
    }
    return convertPixelsInPlace(std::move(pixels), width, height, components, type);
}

bool validComponents(int components) {
    return components >= 1 && components <= 4;
}

}  // namespace

uint64_t imagePixelBudget() {
    const int budget = getIntOption("maxImagePixels", 0);
    return budget > 0 ? static_cast<uint64_t>(budget) : kDefaultPixelBudget;
}

bool readImageInfoMemory(const uint8_t* bytes, size_t count, ImageInfo& info) {
    if (!bytes || count == 0 || count > static_cast<size_t>(INT32_MAX)) {
        noteFailure("no data");
        return false;
    }
    if (isRadianceHdr(bytes, count)) {
        return false;
    }
    if (!stbi_info_from_memory(bytes, static_cast<int>(count), &info.width, &info.height, &info.components)) {
        noteFailure(stbi_failure_reason());
        return false;
    }
    return withinBudget(info.width, info.height);
}

bool readImageInfoFile(const std::string& path, ImageInfo& info) {
    UniqueFd picture = openPicture(path);
    FileHandle file(picture ? ::fdopen(picture.get(), "rb") : nullptr);
    if (file) {
        picture.release();
        const long position = std::ftell(file.get());
        if (stbi_is_hdr_from_file(file.get())) {
            noteFailure("Radiance HDR pictures are not decoded");
            return false;
        }
        const bool ok = stbi_info_from_file(file.get(), &info.width, &info.height, &info.components);
        std::fseek(file.get(), position, SEEK_SET);
        if (ok) {
            return withinBudget(info.width, info.height);
        }
        noteFailure(stbi_failure_reason());
    } else {
        noteFailure("can't fopen");
    }
    const ByteBuffer bytes = readFromPackagesOrBundle(path);
    return !bytes.isEmpty() && readImageInfoMemory(bytes.data(), bytes.size(), info);
}

PixelBlock decodeImageMemory(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight, GLenum type,
                             int components, bool premultiply, bool flipY) {
    if (!validComponents(components)) {
        return nullptr;
    }
    Decoded decoded = decodeBytes(bytes, count, components, premultiply, flipY);
    if (!decoded.pixels) {
        return nullptr;
    }
    *outWidth = decoded.width;
    *outHeight = decoded.height;
    return finish(std::move(decoded), type, components, premultiply, flipY);
}

PixelBlock decodeImageFile(const std::string& path, int* outWidth, int* outHeight, GLenum type,
                           int components, bool premultiply, bool flipY) {
    if (path.empty() || !validComponents(components)) {
        return nullptr;
    }
    ByteBuffer bytes = readWholeFile(path);
    if (bytes.isEmpty()) {
        noteFailure("can't fopen");
        // Not on disk: the file system also finds files in mounted packages and the bundle.
        bytes = readFromPackagesOrBundle(path);
    }
    Decoded decoded = decodeBytes(bytes.data(), bytes.size(), components, premultiply, flipY);
    if (!decoded.pixels) {
        return nullptr;
    }
    *outWidth = decoded.width;
    *outHeight = decoded.height;
    return finish(std::move(decoded), type, components, premultiply, flipY);
}

namespace {

// A picture's pixels for a texture of `format` and `type`. RGBA, and RGB without premultiplying
// (a browser only drops alpha then), come from the decoders in those channels; the other formats
// are taken from RGBA as a browser takes them (luminance is red, alpha is alpha), premultiplied
// first when asked, which also changes the colour of RGB.
PixelBlock decodeForTexture(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight, GLenum format,
                            GLenum type, bool premultiply, bool flipY) {
    const int components = textureComponents(format);
    if (components == 0) {
        return nullptr;
    }
    const bool direct = components == 4 || (components == 3 && !premultiply);
    Decoded decoded = decodeBytes(bytes, count, direct ? components : 4, premultiply, flipY);
    if (!decoded.pixels) {
        return nullptr;
    }
    const int width = decoded.width;
    const int height = decoded.height;
    PixelBlock pixels =
        direct ? finish(std::move(decoded), type, components, premultiply, flipY)
               : packRgbaPixels(finish(std::move(decoded), GL_UNSIGNED_BYTE, 4, premultiply, flipY), width,
                                height, format, type);
    if (pixels) {
        *outWidth = width;
        *outHeight = height;
    }
    return pixels;
}

}  // namespace

PixelBlock decodeTextureMemory(const uint8_t* bytes, size_t count, int* outWidth, int* outHeight,
                               GLenum format, GLenum type, bool premultiply, bool flipY) {
    return decodeForTexture(bytes, count, outWidth, outHeight, format, type, premultiply, flipY);
}

PixelBlock decodeTextureFile(const std::string& path, int* outWidth, int* outHeight, GLenum format,
                             GLenum type, bool premultiply, bool flipY) {
    if (path.empty()) {
        return nullptr;
    }
    ByteBuffer bytes = readWholeFile(path);
    if (bytes.isEmpty()) {
        noteFailure("can't fopen");
        bytes = readFromPackagesOrBundle(path);
    }
    return decodeForTexture(bytes.data(), bytes.size(), outWidth, outHeight, format, type, premultiply,
                            flipY);
}

namespace {

// A whole decode into the picture's own channel count, kept only long enough to look at its size.
bool decodesAtHeaderSize(const uint8_t* bytes, size_t count, const ImageInfo& info) {
    const int components = validComponents(info.components) ? info.components : 4;
    const Decoded decoded = decodeBytes(bytes, count, components, false, false);
    if (!decoded.pixels) {
        return false;
    }
    if (decoded.width != info.width || decoded.height != info.height) {
        noteFailure("the decoded size is not the header's");
        return false;
    }
    return true;
}

}  // namespace

bool imageMemoryDecodes(const uint8_t* bytes, size_t count, const ImageInfo& info) {
    return decodesAtHeaderSize(bytes, count, info);
}

bool imageFileDecodes(const std::string& path, const ImageInfo& info) {
    ByteBuffer bytes = readWholeFile(path);
    if (bytes.isEmpty()) {
        bytes = readFromPackagesOrBundle(path);
    }
    return !bytes.isEmpty() && decodesAtHeaderSize(bytes.data(), bytes.size(), info);
}

std::string lastDecodeFailure() {
    return t_failure ? t_failure : "";
}

}  // namespace tavix
