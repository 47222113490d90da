#include "runtime/services/network/DownloadFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include "runtime/core/PlatformFiles.h"

namespace tavix {

namespace {

// What a destination's name takes while its body has a name of its own.
constexpr const char* kTempSuffix = "#temp";

// A nameless file gets its name by its descriptor where the kernel lets the file's opener do that
// (Linux 6.10 on), else through its /proc link; without /proc every body is a named file.
std::atomic<bool> g_namelessAllowed{true};

bool namelessFilesUsable() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable && g_namelessAllowed.load(std::memory_order_relaxed);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int openRetrying(const char* path, int flags) {
    int fd = -1;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Links the open file `fd` under `path`; fails with EEXIST when the name is taken.
bool linkOpenFile(int fd, const std::string& path) {
    // Older kernels refuse the descriptor without a capability (ENOENT); once the /proc link has
    // worked after such a refusal, the descriptor is not tried again.
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno != ENOENT && errno != EPERM) {
            return false;
        }
    }
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, link, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return false;
    }
    byDescriptor.store(false, std::memory_order_relaxed);
    return true;
}

// The temporary names held by bodies of this process.
class TempPaths {
public:
    std::string claim(const std::string& base) {
        std::lock_guard lock(m_lock);
        std::string path = base;
        for (int n = 2; m_inUse.count(path) != 0; ++n) {
            path = base + std::to_string(n);
        }
        m_inUse.insert(path);
        return path;
    }
    void release(const std::string& path) {
        std::lock_guard lock(m_lock);
        m_inUse.erase(path);
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_inUse;
};

TempPaths& tempPaths() {
    static TempPaths paths;
    return paths;
}

}  // namespace

void DownloadFile::allowNamelessFiles(bool allowed) {
    g_namelessAllowed.store(allowed, std::memory_order_relaxed);
}

bool DownloadFile::create(const std::string& path) {
    close();
    if (namelessFilesUsable()) {
        m_fd = openRetrying(folderOf(path).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC);
        if (m_fd >= 0) {
            m_nameless = true;
            return true;
        }
        // These say the file system (or kernel) has no nameless files; anything else is final.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;
        }
    }
    m_nameless = false;
    m_tempPath = tempPaths().claim(path + kTempSuffix);
    m_fd = openRetrying(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        releaseTempPath();
        errno = error;
        return false;
    }
    return true;
}

bool DownloadFile::rewind() {
    return m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
}

bool DownloadFile::write(const std::uint8_t* bytes, std::size_t size) {
    if (m_fd < 0) {
        return false;
    }
    while (size > 0) {
        ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool DownloadFile::publish(const std::string& path) {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    bool placed = false;
    if (m_nameless) {
        placed = linkInPlace(path);
    } else {
        closeDescriptor();
        placed = replaceWithTempFile(path);
    }
    const int error = errno;
    closeDescriptor();
    releaseTempPath();
    errno = error;
    return placed;
}

bool DownloadFile::linkInPlace(const std::string& path) {
    // A new file: the name is all it needs.
    if (linkOpenFile(m_fd, path)) {
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    // The name is taken: the body takes a temporary name and replaces the file in one rename. A
    // file of that name that no body of this process holds is one an interrupted download left.
    m_tempPath = tempPaths().claim(path + kTempSuffix);
    bool linked = linkOpenFile(m_fd, m_tempPath);
    if (!linked && errno == EEXIST && ::unlink(m_tempPath.c_str()) == 0) {
        linked = linkOpenFile(m_fd, m_tempPath);
    }
    return linked && replaceWithTempFile(path);
}

// rename replaces a file in one step; only what it cannot replace (an empty directory) is removed
// first. Unlinking up front would cost a second name look-up per download in a large directory.
bool DownloadFile::replaceWithTempFile(const std::string& path) {
    if (renameFile(m_tempPath, path)) {
        return true;
    }
    removeFile(path);
    if (renameFile(m_tempPath, path)) {
        return true;
    }
    const int error = errno;
    removeFile(m_tempPath);
    errno = error;
    return false;
}

void DownloadFile::discard() {
    closeDescriptor();
    if (!m_nameless && !m_tempPath.empty()) {
        removeFile(m_tempPath);
    }
    releaseTempPath();
}

void DownloadFile::close() {
    closeDescriptor();
    releaseTempPath();
}

void DownloadFile::closeDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void DownloadFile::releaseTempPath() {
    if (!m_tempPath.empty()) {
        tempPaths().release(m_tempPath);
        m_tempPath.clear();
    }
}

}  // namespace tavix
