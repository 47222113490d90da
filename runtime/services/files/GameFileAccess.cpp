/*
 * Keeps a game's file access inside three roots: the work directory, the bundle's resource path
 * and the game's folder. Each check rebuilds the root list through currentRoots, so a new game
 * folder takes effect on the next call. The list is then handed to the RootedWalk functions with
 * the target each needs. confine and confineForWrite turn the opened descriptor back into a
 * resolved path. The game folder is the only shared state, and a mutex guards it.
 */
#include "runtime/services/files/GameFileAccess.h"

#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace tavix {

namespace {

// Function-local statics are built on first use, so no static-initialization order is involved.
std::mutex& folderLock() {
    static std::mutex lock;
    return lock;
}

std::string& folderSlot() {
    static std::string folder;
    return folder;
}

// The path with every link and "." or ".." resolved, as the kernel sees it; none when a part is
// missing or unreadable.
std::optional<std::string> realPath(const std::string& path) {
    // realpath with a null buffer allocates the result, and the unique_ptr frees it.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

// The roots of the moment, each resolved too: the work directory may sit behind a link of the user's.
std::vector<WalkRoot> currentRoots() {
    std::vector<WalkRoot> roots;
    for (std::string given :
         {FileSystem::shared().rootPath(), getResourcePath(), GameFileAccess::gameFolder()}) {
        // Empty or relative roots are skipped, so an unset game folder adds nothing.
        if (!isAbsolutePath(given)) {
            continue;
        }
        std::optional<std::string> resolved = realPath(given);
        // A root that resolves to "/" is dropped, since it would admit the whole disk.
        if (resolved && *resolved != "/") {
            roots.push_back({std::move(given), std::move(*resolved)});
        }
    }
    return roots;
}

bool isUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos && isAbsolutePath(path);
}

}  // namespace

namespace GameFileAccess {

bool hasParentSegment(std::string_view name) {
    size_t start = 0;
    // Checks each segment between slashes: "a/../b" and "a/.." match, while "..." and "a..b" do
    // not. An empty name checks one empty segment and gives false.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        size_t end = slash == std::string_view::npos ? name.size() : slash;
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return false;
}

void setGameFolder(const std::string& folder) {
    std::lock_guard<std::mutex> hold(folderLock());
    folderSlot() = folder;
}

std::string gameFolder() {
    std::lock_guard<std::mutex> hold(folderLock());
    return folderSlot();
}

std::optional<std::string> confine(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    if (!isAbsolutePath(path)) {
        if (hasParentSegment(path)) {
            return std::nullopt;
        }
        // A relative name comes back unchanged; whether it exists is not checked.
        return path;
    }
    // Opened with O_PATH through the rooted walk, then the kernel's path for the descriptor is
    // read back, so links come out resolved and a path outside the roots gives none.
    UniqueFd file = open(path, O_PATH);
    return file ? pathOfOpenFile(file.get()) : std::nullopt;
}

std::optional<std::string> confineForWrite(const std::string& path) {
    if (!isUsablePath(path)) {
        return std::nullopt;
    }
    if (UniqueFd file = open(path, O_PATH)) {
        return pathOfOpenFile(file.get());
    }
    // The names that do not exist yet are taken as written; the part that exists (links and all)
    // is resolved. A name that exists as a link, even one to nothing, is followed.
    std::optional<WalkEnd> deepest = errno == ENOENT ? openDeepestFolder(path) : std::nullopt;
    std::optional<std::string> folder = deepest ? pathOfOpenFile(deepest->fd.get()) : std::nullopt;
    if (!folder) {
        return std::nullopt;
    }
    // Example: for "/w/a/new/f" with only "/w/a" existing, the result is the resolved "/w/a"
    // followed by "/new/f".
    for (const std::string& name : deepest->names) {
        *folder += "/" + name;
    }
    return folder;
}

UniqueFd open(const std::string& path, int flags, mode_t mode) {
    if (!isUsablePath(path)) {
        // ENOENT makes a refused path look like a missing one.
        errno = ENOENT;
        return UniqueFd();
    }
    std::optional<WalkEnd> end = walkFromRoots(currentRoots(), path, WalkTarget::File, flags, mode);
    return end ? std::move(end->fd) : UniqueFd();
}

std::optional<WalkEnd> openParent(const std::string& path) {
    if (!isUsablePath(path)) {
        errno = ENOENT;
        return std::nullopt;
    }
    return walkFromRoots(currentRoots(), path, WalkTarget::Parent);
}

std::optional<WalkEnd> openDeepestFolder(const std::string& path) {
    if (!isUsablePath(path)) {
        errno = ENOENT;
        return std::nullopt;
    }
    return walkFromRoots(currentRoots(), path, WalkTarget::DeepestFolder);
}

bool startsInARoot(const std::string& path) {
    // This compares the text against the roots; nothing is opened or resolved beyond the roots
    // themselves.
    return isUsablePath(path) && startsInRoots(currentRoots(), path);
}

std::string nameOfOpenFile(int fd) {
    // Linux's procfs link for the descriptor names the open file itself, even if its path is
    // renamed or replaced.
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace GameFileAccess

}  // namespace tavix
