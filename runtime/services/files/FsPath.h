#pragma once

#include "runtime/core/ByteBuffer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavix {

enum FsPathKind : int32_t {
    FsPathPackage = 0,
    FsPathUser = 1,
    FsPathCache = 2,
    FsPathTmp = 3,
    FsPathInvalid = 4,
};

struct FsStat {
    int64_t mode = 0;
    int64_t size = 0;
    // Seconds; a package entry gives its MS-DOS date-time word for both.
    int64_t lastAccessedTime = 0;
    int64_t lastModifiedTime = 0;
    bool isDirectory = false;
};

// A script path resolved to a kind and a disk path: "user://user/...", "user://cache/...",
// "user://tmp/..." name files under the game's writable roots, a plain relative text names a file
// of the mounted game package. No resolved path leaves its root: ".." cannot climb above it, and a
// package name with a ".." segment or a second leading '/' is invalid, as is any text with a NUL.
class FsPath {
public:
    explicit FsPath(const std::string& text);

    FsPathKind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    const std::string& diskPath() const { return m_diskPath; }

    bool exists() const;
    bool isDirectory() const;
    ByteBuffer readAll(bool binary) const;
    // None for a name ending in ".js" (script sources are not for stat), a missing file or a
    // failing platform stat.
    std::optional<FsStat> stat() const;

private:
    FsPathKind m_kind = FsPathInvalid;
    std::string m_name;
    std::string m_diskPath;
};

}  // namespace tavix
