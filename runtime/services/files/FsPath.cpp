/*
 * Parses a script's path text once, in the constructor, into a kind, a name and a disk path; every
 * other method switches on the kind. Package names are read from the mounted archives through
 * FileSystem. User, cache and tmp paths go through GameFiles, which opens them only inside the
 * game's roots. A text that fails any check keeps the kind invalid, and exists, isDirectory,
 * readAll and stat then report nothing. The disk path copies the root's text at construction, so
 * the roots must be set before any FsPath is built.
 */
#include "runtime/services/files/FsPath.h"

#include "runtime/core/PlatformFiles.h"
#include "runtime/core/Url.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"

#include <sys/stat.h>

#include <string_view>

namespace tavix {

namespace {

// In octal: the regular-file type with owner read and write, reported for every package entry.
constexpr int64_t kPackageFileMode = 0100600;

std::optional<FsStat> statDisk(const std::string& path, bool isDirectory) {
    std::optional<struct stat> status = GameFiles::status(path);
    if (!status) {
        return std::nullopt;
    }
    const struct stat& info = *status;
    FsStat result;
    result.mode = info.st_mode;
    result.size = info.st_size;
    result.lastAccessedTime = info.st_atime;
    result.lastModifiedTime = info.st_mtime;
    // The folder flag comes from the caller, not from st_mode.
    result.isDirectory = isDirectory;
    return result;
}

}  // namespace

// Both fields start as the raw text, so an invalid path still reports what it was given.
FsPath::FsPath(const std::string& text) : m_name(text), m_diskPath(text) {
    // The system would stop reading the path at a NUL, so "a/..\0x" would name "a/..".
    if (text.find('\0') != std::string::npos) {
        return;
    }
    if (text.rfind(FileRoots::kScheme, 0) == 0) {
        Url url = Url::fromString(text);
        const std::string& host = url.host().value_or(std::string());
        const std::string* root = nullptr;
        if (host == "user") {
            m_kind = FsPathUser;
            root = &FileRoots::userRoot();
        } else if (host == "cache") {
            m_kind = FsPathCache;
            root = &FileRoots::cacheRoot();
        } else if (host == "tmp") {
            m_kind = FsPathTmp;
            root = &FileRoots::tmpRoot();
        } else {
            // Any other host leaves the path invalid, with the raw text as its disk path.
            return;
        }
        // The URL parser has already resolved "." and "..", and ".." never climbs above the host.
        m_diskPath = *root + url.path().value_or(std::string());
        return;
    }
    // Refuses other schemes, the empty text and texts starting with '.' (which covers "./" and
    // "../") or ':'.
    if (text.find("://") != std::string::npos || text.empty() || text[0] == '.' || text[0] == ':') {
        return;
    }
    // One leading '/' is dropped, so "/img/a.png" and "img/a.png" name the same entry; "//img"
    // stays invalid.
    std::string name = text[0] == '/' ? text.substr(1) : text;
    if ((!name.empty() && name[0] == '/') || GameFileAccess::hasParentSegment(name)) {
        return;
    }
    m_kind = FsPathPackage;
    m_name = std::move(name);
    // The disk path is kept for reporting; package reads go by m_name.
    m_diskPath = FileRoots::packageRoot() + m_name;
}

bool FsPath::exists() const {
    switch (m_kind) {
        case FsPathPackage:
            // Only the mounted archives count here; the bundle's resources are not consulted.
            return FileSystem::shared().hasArchiveEntry(m_name);
        case FsPathUser:
        case FsPathCache:
        case FsPathTmp:
            return GameFiles::isRegularFile(m_diskPath);
        default:
            return false;
    }
}

bool FsPath::isDirectory() const {
    switch (m_kind) {
        case FsPathUser:
        case FsPathCache:
        case FsPathTmp:
            return GameFiles::isDirectory(m_diskPath);
        default:
            return false;
    }
}

ByteBuffer FsPath::readAll(bool binary) const {
    switch (m_kind) {
        case FsPathPackage:
            return FileSystem::shared().readFromArchives(m_name);
        case FsPathUser:
        case FsPathCache:
        case FsPathTmp: {
            std::optional<ByteBuffer> bytes = GameFiles::read(m_diskPath);
            // Files on disk are decoded (marks honoured, UTF-8 assumed) unless binary. Package
            // entries come back as stored either way.
            return bytes ? FileSystem::decodeText(std::move(*bytes), binary, std::string(), m_diskPath)
                         : ByteBuffer();
        }
        default:
            return {};
    }
}

std::optional<FsStat> FsPath::stat() const {
    if (m_name.size() >= 3 && m_name.compare(m_name.size() - 3, 3, ".js") == 0) {
        return std::nullopt;
    }
    // The file check comes first, so statDisk gets isDirectory false for anything exists()
    // accepts.
    if (exists()) {
        if (m_kind != FsPathPackage) {
            return statDisk(m_diskPath, false);
        }
        ZipEntryStat entry = FileSystem::shared().archiveEntryInfo(m_name);
        FsStat result;
        result.mode = kPackageFileMode;
        result.size = static_cast<int64_t>(entry.size);
        // Both times carry the entry's raw DOS date-time word, unconverted.
        result.lastAccessedTime = entry.dosTime;
        result.lastModifiedTime = entry.dosTime;
        return result;
    }
    if (isDirectory()) {
        return statDisk(m_diskPath, true);
    }
    return std::nullopt;
}

}  // namespace tavix
