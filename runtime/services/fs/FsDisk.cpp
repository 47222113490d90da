#include "runtime/services/fs/FsDisk.h"

#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/GameFileAccess.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace tavix {

namespace {

const std::string& rootOf(FsPathKind kind) {
    static const std::string none;
    switch (kind) {
        case FsPathUser:
            return FileRoots::userRoot();
        case FsPathCache:
            return FileRoots::cacheRoot();
        case FsPathTmp:
            return FileRoots::tmpRoot();
        case FsPathPackage:
            return FileRoots::packageRoot();
        default:
            return none;
    }
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

bool isOnDisk(const FsPath& path) {
    const std::string& root = rootOf(path.kind());
    // A link inside the root may lead anywhere: the resolved path must stay in the game's roots.
    return !root.empty() && isAbsolutePath(root) && path.diskPath().compare(0, root.size(), root) == 0 &&
           GameFileAccess::confineForWrite(path.diskPath());
}

bool isRootDirectory(const FsPath& path) {
    return isOnDisk(path) &&
           withoutTrailingSlash(path.diskPath()) == withoutTrailingSlash(rootOf(path.kind()));
}

bool fsExists(const FsPath& path) {
    return (path.kind() == FsPathPackage || isOnDisk(path)) && path.exists();
}

bool fsIsDirectory(const FsPath& path) {
    return isOnDisk(path) && path.isDirectory();
}

std::optional<FsStat> fsStat(const FsPath& path) {
    if (path.kind() != FsPathPackage && !isOnDisk(path)) {
        return std::nullopt;
    }
    return path.stat();
}

std::optional<FsStat> statDirectoryEntry(const std::string& directory, const std::string& name) {
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".js") == 0) {
        return std::nullopt;
    }
    struct stat info {};
    const std::string path = directory + (directory.empty() || directory.back() != '/' ? "/" : "") + name;
    if (::stat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        return std::nullopt;
    }
    FsStat result;
    result.mode = info.st_mode;
    result.size = info.st_size;
    result.lastAccessedTime = info.st_atime;
    result.lastModifiedTime = info.st_mtime;
    result.isDirectory = S_ISDIR(info.st_mode);
    return result;
}

DirectoryListing listDirectory(const std::string& diskPath) {
    DirectoryListing listing;
    std::unique_ptr<DIR, DirCloser> dir(diskPath.empty() ? nullptr : opendir(diskPath.c_str()));
    if (!dir) {
        const int error = diskPath.empty() ? ENOENT : errno;
        listing.error = error == ENOENT    ? FsNoSuchFileOrDirectory
                        : error == ENOTDIR ? FsNotADirectory
                                           : FsPermissionDenied;
        return listing;
    }
    while (dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            listing.names.push_back(name);
        }
    }
    return listing;
}

}  // namespace tavix
