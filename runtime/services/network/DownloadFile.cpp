#include "runtime/services/network/DownloadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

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

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int openRetrying(int folder, const char* name, int flags) {
    int fd = -1;
    do {
        fd = ::openat(folder, name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Links the open file `fd` as `name` in `folder`; fails with EEXIST when the name is taken.
bool linkOpenFile(int fd, int folder, const std::string& name) {
    // Older kernels refuse the descriptor without a capability (ENOENT); once the /proc link has
    // worked after such a refusal, the descriptor is not tried again.
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno != ENOENT && errno != EPERM) {
            return false;
        }
    }
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, link, folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return false;
    }
    byDescriptor.store(false, std::memory_order_relaxed);
    return true;
}

// Removes a file, or an empty folder, by its name in `folder`; a link goes itself.
bool removeName(int folder, const std::string& name) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) {
        return true;
    }
    return (errno == EISDIR || errno == EPERM) && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

// The temporary names held by bodies of this process, each with its folder's key.
class TempNames {
public:
    std::string claim(const std::string& folderKey, const std::string& base) {
        std::lock_guard lock(m_lock);
        std::string name = base;
        for (int n = 2; m_inUse.count(folderKey + '/' + name) != 0; ++n) {
            name = base + std::to_string(n);
        }
        m_inUse.insert(folderKey + '/' + name);
        return name;
    }
    void release(const std::string& folderKey, const std::string& name) {
        std::lock_guard lock(m_lock);
        m_inUse.erase(folderKey + '/' + name);
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_inUse;
};

TempNames& tempNames() {
    static TempNames names;
    return names;
}

}  // namespace

void DownloadFile::allowNamelessFiles(bool allowed) {
    g_namelessAllowed.store(allowed, std::memory_order_relaxed);
}

bool DownloadFile::create(const std::string& path) {
    UniqueFd folder(openRetrying(AT_FDCWD, folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        close();
        return false;
    }
    return createIn(std::move(folder), nameOf(path));
}

bool DownloadFile::createIn(UniqueFd folder, const std::string& name) {
    close();
    struct stat info {};
    if (!folder || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        ::fstat(folder.get(), &info) != 0) {
        errno = ENOENT;
        return false;
    }
    m_folder = std::move(folder);
    m_name = name;
    m_folderKey = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    if (namelessFilesUsable()) {
        m_fd = openRetrying(m_folder.get(), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC);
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
    m_tempName = tempNames().claim(m_folderKey, m_name + kTempSuffix);
    // A link under the temporary name is not followed but replaced, like a body left behind.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    m_fd = openRetrying(m_folder.get(), m_tempName.c_str(), flags);
    if (m_fd < 0 && errno == ELOOP && ::unlinkat(m_folder.get(), m_tempName.c_str(), 0) == 0) {
        m_fd = openRetrying(m_folder.get(), m_tempName.c_str(), flags | O_EXCL);
    }
    if (m_fd < 0) {
        const int error = errno;
        releaseTempName();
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

bool DownloadFile::publish() {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    bool placed = false;
    if (m_nameless) {
        placed = linkInPlace();
    } else {
        closeDescriptor();
        placed = replaceWithTempFile();
    }
    const int error = errno;
    close();
    errno = error;
    return placed;
}

bool DownloadFile::linkInPlace() {
    // A new file: the name is all it needs.
    if (linkOpenFile(m_fd, m_folder.get(), m_name)) {
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    // The name is taken: the body takes a temporary name and replaces the file in one rename. A
    // file of that name that no body of this process holds is one an interrupted download left.
    m_tempName = tempNames().claim(m_folderKey, m_name + kTempSuffix);
    bool linked = linkOpenFile(m_fd, m_folder.get(), m_tempName);
    if (!linked && errno == EEXIST && removeName(m_folder.get(), m_tempName)) {
        linked = linkOpenFile(m_fd, m_folder.get(), m_tempName);
    }
    return linked && replaceWithTempFile();
}

// rename replaces a file in one step; only what it cannot replace (an empty directory) is removed
// first. Unlinking up front would cost a second name look-up per download in a large directory.
bool DownloadFile::replaceWithTempFile() {
    const int folder = m_folder.get();
    if (::renameat(folder, m_tempName.c_str(), folder, m_name.c_str()) == 0) {
        return true;
    }
    removeName(folder, m_name);
    if (::renameat(folder, m_tempName.c_str(), folder, m_name.c_str()) == 0) {
        return true;
    }
    const int error = errno;
    ::unlinkat(folder, m_tempName.c_str(), 0);
    errno = error;
    return false;
}

void DownloadFile::discard() {
    closeDescriptor();
    if (!m_nameless && !m_tempName.empty() && m_folder) {
        ::unlinkat(m_folder.get(), m_tempName.c_str(), 0);
    }
    close();
}

void DownloadFile::close() {
    closeDescriptor();
    releaseTempName();
    m_folder.reset();
    m_name.clear();
    m_folderKey.clear();
}

void DownloadFile::closeDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void DownloadFile::releaseTempName() {
    if (!m_tempName.empty()) {
        tempNames().release(m_folderKey, m_tempName);
        m_tempName.clear();
    }
}

}  // namespace tavix
