/*
 * Decides which FsPaths the fs tasks may touch on the disk, and stats or lists folders through the
 * file services. rootOf maps a path kind to its root from FileRoots; isOnDisk requires that root
 * to be an absolute text the disk path begins with, and GameFileAccess::confineForWrite to accept
 * the path. The other checks call isOnDisk before deferring to FsPath, except that package paths
 * pass straight through for existence and status.
 */
#include "runtime/services/fs/FsDisk.h"

#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace tavix {

namespace {

// Any other kind gets an empty root, which makes isOnDisk false.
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

// closedir also closes the descriptor fdopendir took over.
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
    // Trailing slashes are dropped on both sides, so "/r/user/" names the root "/r/user".
    return isOnDisk(path) &&
           withoutTrailingSlash(path.diskPath()) == withoutTrailingSlash(rootOf(path.kind()));
}

bool fsExists(const FsPath& path) {
    // Package paths skip isOnDisk: their entries live in a mounted archive, not under a disk root.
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
    // Names ending in ".js" get no stat, as under FsPath::stat's rules.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".js") == 0) {
        return std::nullopt;
    }
    // A slash is added unless the directory already ends in one: "/a" or "/a/" with "b" gives
    // "/a/b".
    const std::string path = directory + (directory.empty() || directory.back() != '/' ? "/" : "") + name;
    // A link in the last name is followed, so a link to a file reports the file.
    std::optional<struct stat> status = GameFiles::status(path);
    if (!status || !(S_ISREG(status->st_mode) || S_ISDIR(status->st_mode))) {
        return std::nullopt;
    }
    FsStat result;
    result.mode = status->st_mode;
    result.size = status->st_size;
    result.lastAccessedTime = status->st_atime;
    result.lastModifiedTime = status->st_mtime;
    result.isDirectory = S_ISDIR(status->st_mode);
    return result;
}

DirectoryListing listDirectory(const std::string& diskPath) {
    DirectoryListing listing;
    // The folder opened is the one checked; fdopendir owns the descriptor from then on.
    UniqueFd folder = GameFileAccess::open(diskPath, O_RDONLY | O_DIRECTORY);
    std::unique_ptr<DIR, DirCloser> dir(folder ? ::fdopendir(folder.get()) : nullptr);
    if (!dir) {
        // errno is saved at once; ENOENT, ENOTDIR and every other error map to the three listing
        // errors.
        const int error = errno;
        listing.error = error == ENOENT    ? FsNoSuchFileOrDirectory
                        : error == ENOTDIR ? FsNotADirectory
                                           : FsPermissionDenied;
        return listing;
    }
    // Only after fdopendir succeeds does the DIR own the descriptor; releasing it here keeps it
    // from being closed twice, while on failure folder still closes it.
    folder.release();
    while (dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            listing.names.push_back(name);
        }
    }
    return listing;
}

}  // namespace tavix
