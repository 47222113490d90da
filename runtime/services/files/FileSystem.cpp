/*
 * Sends each path to one of three sources by its form: an absolute path goes to the disk, and a
 * relative one goes first to the mounted packages, then to the bundle's resources. readText
 * fetches the bytes and passes disk and resource bytes to decodeText, which strips byte-order
 * marks or converts other charsets to UTF-8, keeping the NUL that whole-file reads end with. The
 * work directory and the key are plain fields of the shared instance. The key is passed to each
 * package as it is mounted, so a key set later applies only to packages mounted afterwards.
 */
#include "runtime/services/files/FileSystem.h"

#include "oskit/foundation/AsciiCase.h"
#include "runtime/core/Charset.h"
#include "runtime/core/Log.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/core/Utf.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tavix {

namespace {

// Keeps the NUL after the bytes that every whole-file read promises.
ByteBuffer bufferFromText(std::string_view text) {
    // One byte past the text holds the NUL. When the allocation fails, an empty buffer comes back.
    auto* block = static_cast<uint8_t*>(std::malloc(text.size() + 1));
    if (!block) {
        return {};
    }
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = 0;
    ByteBuffer buffer;
    // The size excludes the NUL: "ab" gives size 2 in a block of 3 bytes.
    buffer.adopt(block, text.size());
    return buffer;
}

std::string utf16WithMarkToUtf8(const uint8_t* bytes, size_t size, bool bigEndian) {
    // Skips the two mark bytes and drops an odd trailing byte: 7 bytes give 6 / 2 - 1 = 2 units,
    // read from bytes 2 to 5. The size must be at least 3; size 3 gives no units and an empty
    // text.
    size_t units = (size & ~size_t(1)) / 2 - 1;
    std::u16string text(units, u'\0');
    for (size_t n = 0; n < units; ++n) {
        uint8_t first = bytes[2 + 2 * n];
        uint8_t second = bytes[3 + 2 * n];
        // The mark decides the byte order: bytes 0x00 0x41 give 0x0041 big-endian but 0x4100
        // little-endian.
        text[n] = bigEndian ? static_cast<char16_t>(first << 8 | second)
                            : static_cast<char16_t>(second << 8 | first);
    }
    return utf16ToUtf8(text.data(), static_cast<long>(text.size()));
}

bool isUtf8Name(const std::string& name) {
    // The comparison ignores ASCII case, so "UTF-8" and "Utf8" also skip conversion; any other
    // spelling goes to convertToUtf8.
    return oskit::equalsIgnoringAsciiCase(name, "utf-8") || oskit::equalsIgnoringAsciiCase(name, "utf8");
}

}  // namespace

// The function-local static is built on the first call, and C++ makes that first construction
// thread-safe.
FileSystem& FileSystem::shared() {
    static FileSystem instance;
    return instance;
}

// The mounted packages stay; only unloadArchives drops them.
void FileSystem::reset() {
    m_workDir.clear();
    m_archiveKey.clear();
}

void FileSystem::setWorkDirectory(const std::string& dir) {
    logMessage(LogDebug, "work directory: %s", dir.c_str());
    m_workDir = dir;
    // A missing trailing '/' is added: "/data/work" becomes "/data/work/", and an empty text
    // becomes "/".
    if (m_workDir.empty() || m_workDir.back() != '/') {
        m_workDir += '/';
    }
}

ByteBuffer FileSystem::readFromArchives(const std::string& name) {
    auto bytes = m_archives.readEntry(name);
    // A missing entry gives an empty buffer, the same as an empty entry.
    return bytes ? std::move(*bytes) : ByteBuffer();
}

ByteBuffer FileSystem::readText(const std::string& path, bool binary, const std::string& charset) {
    ByteBuffer buffer;
    if (isAbsolutePath(path)) {
        buffer = readFile(path);
    } else if (auto entry = m_archives.readEntry(path)) {
        return std::move(*entry);
    } else {
        buffer = readResourceFile(path);
    }
    return decodeText(std::move(buffer), binary, charset, path);
}

ByteBuffer FileSystem::decodeText(ByteBuffer buffer, bool binary, const std::string& charset,
                                  const std::string& path) {
    if (binary || buffer.isEmpty()) {
        return buffer;
    }

    const uint8_t* bytes = buffer.data();
    size_t size = buffer.size();
    std::string source = charset.empty() ? std::string("utf-8") : charset;
    // A mark overrides `charset`. The UTF-8 mark is dropped and the rest is copied into a fresh
    // NUL-ended buffer; a file that holds only the mark gives an empty buffer.
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        buffer.dropFront(3);
        return buffer.isEmpty() ? ByteBuffer()
                                : bufferFromText({reinterpret_cast<char*>(buffer.data()), buffer.size()});
    }
    bool littleMark = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    bool bigMark = size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (littleMark || bigMark) {
        // A UTF-16 mark with nothing after it gives an empty buffer. This also keeps
        // utf16WithMarkToUtf8 from receiving size 2.
        if (size == 2) {
            return {};
        }
        std::string text = utf16WithMarkToUtf8(bytes, size, bigMark);
        return text.empty() ? ByteBuffer() : bufferFromText(text);
    }
    // Bytes declared as UTF-8 come back as read, with no check that they are valid.
    if (isUtf8Name(source)) {
        return buffer;
    }
    auto converted = convertToUtf8(reinterpret_cast<const char*>(bytes), size, source.c_str());
    // On failure the unconverted bytes come back, so the caller sees the original encoding, and
    // only the log tells.
    if (!converted) {
        logMessage(LogError, "File %s Covert to charset \"%s\" failed", path.c_str(), source.c_str());
        return buffer;
    }
    return bufferFromText(*converted);
}

bool FileSystem::exists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (isAbsolutePath(path)) {
        return isRegularFile(path);
    }
    // A relative path is looked for in the packages first, then in the resources, the same order
    // readText uses.
    return m_archives.contains(path) || resourceFileExists(path);
}

std::uint64_t FileSystem::sizeOf(const std::string& path) {
    if (path.empty()) {
        return 0;
    }
    if (isAbsolutePath(path)) {
        return regularFileSize(path);
    }
    if (m_archives.contains(path)) {
        return m_archives.entryInfo(path).size;
    }
    return regularFileSize(getResourcePath() + "/" + path);
}

bool FileSystem::isDirectory(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (isAbsolutePath(path)) {
        return tavix::isDirectory(path);
    }
    // Packages have no folders here, so a relative path is checked only against the resources.
    return resourceDirectoryExists(path);
}

bool FileSystem::writeFile(const std::string& path, const void* bytes, size_t size) {
    return tavix::writeFile(path, bytes, size);
}

bool FileSystem::removeFile(const std::string& path) {
    return tavix::removeFile(path);
}

bool FileSystem::makeDirs(const std::string& path) {
    return makeDirectories(path);
}

bool FileSystem::makeParentDirs(const std::string& path) {
    // "a/b/c" gives "a/b". A path with no '/', or with its only '/' at index 0 as in "/c", fails
    // rather than making the filesystem root. A folder that already exists counts as success.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    std::string dir = path.substr(0, slash);
    return tavix::isDirectory(dir) || makeDirectories(dir);
}

}  // namespace tavix
