#include "runtime/render/text/WebFontFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string_view>
#include <vector>

#include "runtime/core/Log.h"

namespace tavix {

namespace {

constexpr std::string_view kLockSuffix = ".lock";
// Attempts at a fresh folder name before giving up; a clash needs another process's pid and
// random number at once, or a sweep taking the lock file in the instant before it is locked.
constexpr int kNameAttempts = 4;
// Entries a sweep looks at: far more than the processes that ever share a game root.
constexpr size_t kMostEntries = 100000;

std::string fontsFolder(const std::string& root) {
    if (root.empty()) {
        return {};
    }
    return root + (root.back() == '/' ? "" : "/") + "webfonts/";
}

struct Session {
    int lockFd = -1;
    std::string lockPath;
    std::string folder;
};

// This process's folders by webfonts/ folder; removed at a normal exit.
class Sessions {
public:
    ~Sessions() {
        for (auto& [base, session] : m_sessions) {
            std::error_code error;
            std::filesystem::remove_all(session.folder, error);
            ::unlink(session.lockPath.c_str());
            ::close(session.lockFd);
        }
    }
    std::map<std::string, Session>& all() { return m_sessions; }

private:
    std::map<std::string, Session> m_sessions;
};

Sessions& sessions() {
    static Sessions all;
    return all;
}

bool ownsName(const std::string& base, const std::string& name) {
    auto found = sessions().all().find(base);
    if (found == sessions().all().end()) {
        return false;
    }
    const std::string& folder = found->second.folder;
    return base + name == folder || base + name == found->second.lockPath;
}

// Removes the folder of a lock file that no process holds, then the lock file, and only then lets
// the lock go: a process making that name meanwhile sees its lock file gone and picks another.
void removeIfEnded(const std::string& base, const std::string& lockName) {
    const std::string lockPath = base + lockName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code error;
        std::filesystem::remove_all(base + lockName.substr(0, lockName.size() - kLockSuffix.size()), error);
        ::unlink(lockPath.c_str());
    }
    ::close(fd);
}

bool sameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

void WebFontFiles::sweep(const std::string& root) {
    const std::string base = fontsFolder(root);
    std::error_code error;
    if (base.empty() || !std::filesystem::is_directory(base, error)) {
        return;
    }
    std::vector<std::pair<std::string, bool>> entries;
    for (std::filesystem::directory_iterator it(base, error), end; !error && it != end && entries.size() < kMostEntries;
         it.increment(error)) {
        std::error_code kind;
        entries.emplace_back(it->path().filename().string(), it->is_directory(kind) && !it->is_symlink(kind));
    }
    for (const auto& [name, isFolder] : entries) {
        if (ownsName(base, name)) {
            continue;
        }
        const bool isLock = name.size() > kLockSuffix.size() && name.ends_with(kLockSuffix);
        if (isLock) {
            removeIfEnded(base, name);
        } else if (isFolder) {
            // A running process makes its lock file before its folder, and a sweep removes the
            // folder before the lock file: a folder without one is left over.
            if (!std::filesystem::exists(base + name + std::string(kLockSuffix), error)) {
                std::filesystem::remove_all(base + name, error);
            }
        } else {
            std::filesystem::remove(base + name, error);
        }
    }
}

std::string WebFontFiles::folderFor(const std::string& root) {
    const std::string base = fontsFolder(root);
    if (base.empty()) {
        return {};
    }
    auto& all = sessions().all();
    if (auto found = all.find(base); found != all.end()) {
        return found->second.folder;
    }
    std::error_code error;
    std::filesystem::create_directories(base, error);
    sweep(root);
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof(name), "%ld-%08x%08x", static_cast<long>(::getpid()), random(), random());
        Session session;
        session.lockPath = base + name + std::string(kLockSuffix);
        session.folder = base + name + "/";
        session.lockFd = ::open(session.lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (session.lockFd < 0) {
            continue;
        }
        // A sweep that took the new lock file first has unlinked it: this one is no one's then.
        if (::flock(session.lockFd, LOCK_EX | LOCK_NB) != 0 || !sameFile(session.lockFd, session.lockPath)) {
            ::close(session.lockFd);
            continue;
        }
        if (::mkdir(session.folder.c_str(), 0700) != 0) {
            logMessage(LogError, "WebFontFiles::folderFor cannot make %s", session.folder.c_str());
            ::unlink(session.lockPath.c_str());
            ::close(session.lockFd);
            return {};
        }
        return all.emplace(base, std::move(session)).first->second.folder;
    }
    logMessage(LogError, "WebFontFiles::folderFor found no free name under %s", base.c_str());
    return {};
}

}  // namespace tavix
