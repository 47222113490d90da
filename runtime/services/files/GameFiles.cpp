/*
 * File operations for a game's disk paths. Each starts from a descriptor that GameFileAccess
 * opened inside a root and goes on with *at calls relative to it, so no step looks up the full
 * path by name again. Reads and writes go through openRegular, which accepts only regular files.
 * Removal, renaming and folder creation start from the parent or the deepest existing folder and
 * act on the names below it. Removal goes depth-first, with one descriptor held per level, down to
 * kMaxRemoveDepth.
 */
#include "runtime/services/files/GameFiles.h"

#include "runtime/services/files/GameFileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tavix {

namespace {

// Folders below the one removed; each level holds a descriptor open.
constexpr int kMaxRemoveDepth = 128;

bool putBytes(const std::string& path, int flags, const void* bytes, size_t size) {
    // Null bytes with size 0 are allowed: the file is created, or emptied with O_TRUNC.
    if (!bytes && size > 0) {
        return false;
    }
    // `flags` adds O_TRUNC for write or O_APPEND for append. A new file gets mode 0666, less the
    // process umask.
    UniqueFd file = GameFiles::openRegular(path, O_WRONLY | O_CREAT | flags);
    if (!file) {
        return false;
    }
    const auto* next = static_cast<const uint8_t*>(bytes);
    size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(file.get(), next, left);
        // An interrupted write is retried. A zero-byte write counts as failure, so the loop cannot
        // spin forever.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    // release() hands the descriptor to close so it is closed once, and close's result is checked
    // because write errors can show up there.
    return ::close(file.release()) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::optional<std::vector<std::string>> namesIn(int folder) {
    // fdopendir takes ownership of its descriptor and closedir closes it, so a copy is used and
    // the caller's folder stays open.
    const int copy = ::dup(folder);
    std::unique_ptr<DIR, DirCloser> dir(copy < 0 ? nullptr : ::fdopendir(copy));
    if (!dir) {
        // When fdopendir fails, the copy is not owned by a DIR and must be closed here.
        if (copy >= 0) {
            ::close(copy);
        }
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    return names;
}

// Nothing here follows a link: a folder swapped for one meanwhile fails to open as a folder.
bool removeEntry(int parent, const std::string& name, bool recursive, int depth) {
    struct stat info {};
    // The entry is inspected without following links, so a link is removed itself, never its
    // target.
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ::unlinkat(parent, name.c_str(), 0) == 0;
    }
    if (recursive) {
        // Past the depth cap the removal fails; whatever was removed before that stays removed.
        if (depth >= kMaxRemoveDepth) {
            return false;
        }
        // O_NOFOLLOW makes the open fail if the folder was replaced by a link after the fstatat.
        UniqueFd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        std::optional<std::vector<std::string>> names = folder ? namesIn(folder.get()) : std::nullopt;
        if (!names) {
            return false;
        }
        for (const std::string& entry : *names) {
            if (!removeEntry(folder.get(), entry, true, depth + 1)) {
                return false;
            }
        }
    }
    // Without `recursive`, a folder that is not empty fails here with the system's error.
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

namespace GameFiles {

// O_NONBLOCK keeps a FIFO planted in a root from stalling the open; only regular files pass.
UniqueFd openRegular(const std::string& path, int flags) {
    // The FIFO check needs the open to return first, so O_NONBLOCK is added before fstat decides.
    UniqueFd file = GameFileAccess::open(path, flags | O_NONBLOCK, 0666);
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return UniqueFd();
    }
    const int status = ::fcntl(file.get(), F_GETFL);
    // O_NONBLOCK is cleared again, so later reads and writes on the regular file block normally.
    if (status < 0 || ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
        return UniqueFd();
    }
    return file;
}

std::optional<struct stat> status(const std::string& path) {
    // An O_PATH descriptor is enough for fstat, and it opens without read permission on the file.
    UniqueFd file = GameFileAccess::open(path, O_PATH);
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

bool isRegularFile(const std::string& path) {
    std::optional<struct stat> info = status(path);
    return info && S_ISREG(info->st_mode);
}

bool isDirectory(const std::string& path) {
    std::optional<struct stat> info = status(path);
    return info && S_ISDIR(info->st_mode);
}

std::optional<ByteBuffer> read(const std::string& path) {
    UniqueFd file = openRegular(path, O_RDONLY);
    struct stat info {};
    // The size must stay below SIZE_MAX so that size + 1 for the NUL cannot wrap.
    if (!file || ::fstat(file.get(), &info) != 0 || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) >= SIZE_MAX) {
        return std::nullopt;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    if (!block) {
        return std::nullopt;
    }
    // A file that shrinks meanwhile gives what it still has; one that grows, its first `size` bytes.
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.get(), block + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            std::free(block);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    // The NUL goes after the bytes actually read, and the buffer's size is `done`, not the stat
    // size.
    block[done] = 0;
    ByteBuffer buffer;
    buffer.adopt(block, done);
    return buffer;
}

bool write(const std::string& path, const void* bytes, size_t size) {
    return putBytes(path, O_TRUNC, bytes, size);
}

bool append(const std::string& path, const void* bytes, size_t size) {
    return putBytes(path, O_APPEND, bytes, size);
}

bool makeDirectories(const std::string& path) {
    // An invalid path or one outside the roots fails before any folder is made.
    std::optional<WalkEnd> deepest = GameFileAccess::openDeepestFolder(path);
    if (!deepest) {
        return false;
    }
    UniqueFd folder = std::move(deepest->fd);
    for (const std::string& name : deepest->names) {
        // A folder another worker made meanwhile counts as made; a link put there does not.
        if (::mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        // The folder just made is reopened without following links, so a link placed at that name
        // stops the walk.
        folder.reset(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder) {
            return false;
        }
    }
    return true;
}

bool remove(const std::string& path, bool recursive) {
    std::optional<WalkEnd> parent = GameFileAccess::openParent(path);
    // names.front() is the path's last name. openParent leaves it unfollowed, so a link is
    // removed, not its target.
    return parent && removeEntry(parent->fd.get(), parent->names.front(), recursive, 0);
}

bool rename(const std::string& from, const std::string& to) {
    std::optional<WalkEnd> source = GameFileAccess::openParent(from);
    // The target's parent is opened only if the source's was. renameat itself fails across
    // filesystems.
    std::optional<WalkEnd> target = source ? GameFileAccess::openParent(to) : std::nullopt;
    return target && ::renameat(source->fd.get(), source->names.front().c_str(), target->fd.get(),
                                target->names.front().c_str()) == 0;
}

}  // namespace GameFiles

}  // namespace tavix
