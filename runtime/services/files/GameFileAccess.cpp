#include "runtime/services/files/GameFileAccess.h"

#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/FileSystem.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

namespace tavix {

namespace {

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
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

bool isInside(const std::string& resolved, const std::string& root) {
    if (root.empty() || !isAbsolutePath(root)) {
        return false;
    }
    // The root itself is resolved too: the work directory may sit behind a link of the user's.
    std::optional<std::string> base = realPath(root);
    if (!base) {
        return false;
    }
    if (*base == "/") {
        return false;
    }
    return resolved == *base ||
           (resolved.size() > base->size() && resolved.compare(0, base->size(), *base) == 0 &&
            resolved[base->size()] == '/');
}

bool isInsideARoot(const std::string& resolved) {
    return isInside(resolved, FileSystem::shared().rootPath()) || isInside(resolved, getResourcePath()) ||
           isInside(resolved, GameFileAccess::gameFolder());
}

}  // namespace

namespace GameFileAccess {

bool hasParentSegment(std::string_view name) {
    size_t start = 0;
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
        return path;
    }
    std::optional<std::string> resolved = realPath(path);
    if (!resolved || !isInsideARoot(*resolved)) {
        return std::nullopt;
    }
    return resolved;
}

std::optional<std::string> confineForWrite(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos || !isAbsolutePath(path)) {
        return std::nullopt;
    }
    std::string existing = path;
    while (existing.size() > 1 && existing.back() == '/') {
        existing.pop_back();
    }
    // The names that do not exist yet are taken as written; the part that exists (links and all)
    // is resolved. A name that exists as a link, even one to nothing, counts as existing.
    std::string missing;
    struct stat info {};
    while (::lstat(existing.c_str(), &info) != 0) {
        const size_t slash = existing.rfind('/');
        const std::string name = existing.substr(slash + 1);
        if (name == "." || name == "..") {
            return std::nullopt;
        }
        if (!name.empty()) {
            missing = "/" + name + missing;
        }
        existing.resize(slash == 0 ? 1 : slash);
    }
    std::optional<std::string> resolved = realPath(existing);
    if (!resolved) {
        return std::nullopt;
    }
    std::string result = *resolved == "/" && !missing.empty() ? missing : *resolved + missing;
    if (!isInsideARoot(result)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace GameFileAccess

}  // namespace tavix
