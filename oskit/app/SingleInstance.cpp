#include "oskit/app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace oskit {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

constexpr const char* kReceipt = "ok";

Deadline deadlineIn(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits until `fd` is ready for `events`; false when the deadline passes or `stopFd` (when given)
// becomes readable first.
bool waitFor(int fd, short events, Deadline deadline, int stopFd) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entries[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(entries, stopFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return entries[0].revents != 0 && (stopFd < 0 || entries[1].revents == 0);
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// A folder only this user can enter: a real directory (no link), ours, no access for others.
bool isPrivateFolder(const std::string& path) {
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

bool writeAll(int fd, const std::string& bytes, Deadline deadline, int stopFd = -1) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        if (!waitFor(fd, POLLOUT, deadline, stopFd)) {
            return false;
        }
        const ssize_t n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        written += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return true;
}

// Reads until the peer closes its side; false past `limit` bytes or the deadline.
bool readAll(int fd, std::string& bytes, std::size_t limit, Deadline deadline, int stopFd = -1) {
    char buffer[4096];
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline, stopFd)) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// The instance lock: a write lock on the whole lock file, owned by the open file (it goes when
// the process ends, however it ends).
struct flock wholeFile(short type) {
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// Whether some process holds the lock at `path` (an instance runs, or is starting); asking takes
// no lock, so it never stands in a starting instance's way.
bool lockIsHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace

SingleInstance::SingleInstance(std::string name) : m_name(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (m_thread.joinable()) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &wake, 1);
        m_thread.join();
    }
    for (int fd : {m_listenFd, m_wakeRead, m_wakeWrite}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (m_listenFd >= 0) {
        ::unlink(m_socketPath.c_str());
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

std::string SingleInstance::instanceFolder(std::string& error) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        if (isPrivateFolder(runtime)) {
            return runtime;
        }
    }
    const std::string own = "/tmp/tavix-" + std::to_string(::getuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        error = own + ": " + std::strerror(errno);
        return {};
    }
    // A folder someone else made in our place, or one opened to others, is not used.
    if (!isPrivateFolder(own)) {
        error = own + " is not a folder of this user's alone";
        return {};
    }
    return own;
}

bool SingleInstance::locate(std::string& error) {
    if (!m_socketPath.empty()) {
        return true;
    }
    const std::string folder = instanceFolder(error);
    if (folder.empty()) {
        return false;
    }
    m_lockPath = folder + "/" + m_name + ".lock";
    m_socketPath = folder + "/" + m_name + ".socket";
    sockaddr_un address;
    if (!fillAddress(m_socketPath, address)) {
        error = "the socket path " + m_socketPath + " is too long";
        m_socketPath.clear();
        return false;
    }
    return true;
}

SingleInstance::Claim SingleInstance::claim(std::string& error) {
    if (m_lockFd >= 0) {
        return Claim::First;
    }
    if (!locate(error)) {
        return Claim::Failed;
    }
    const int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = m_lockPath + ": " + std::strerror(errno);
        return Claim::Failed;
    }
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EAGAIN || reason == EACCES) {
            return Claim::Running;
        }
        error = m_lockPath + ": " + std::strerror(reason);
        return Claim::Failed;
    }
    m_lockFd = fd;
    return Claim::First;
}

bool SingleInstance::listen(std::function<void(const std::string&)> onMessage, RunLoop& loop, std::string& error) {
    if (m_lockFd < 0 || m_listenFd >= 0) {
        error = "listening needs the lock, once";
        return false;
    }
    sockaddr_un address;
    fillAddress(m_socketPath, address);
    // Whoever holds the lock owns the socket: one left behind by a crashed instance goes.
    ::unlink(m_socketPath.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // The folder is closed to others already; the socket itself is made the user's alone too
    // (after bind: the process-wide umask is not changed under the app's other threads).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(m_socketPath.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        error = m_socketPath + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(m_socketPath.c_str());
        return false;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        ::close(fd);
        ::unlink(m_socketPath.c_str());
        return false;
    }
    m_listenFd = fd;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_onMessage = std::move(onMessage);
    m_loop = &loop;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void SingleInstance::serve() {
    for (;;) {
        pollfd entries[2] = {{m_listenFd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (entries[1].revents != 0) {
            return;
        }
        const int connection = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            continue;
        }
        answer(connection);
        ::close(connection);
    }
}

void SingleInstance::answer(int connection) {
    if (!peerIsThisUser(connection)) {
        return;
    }
    // One peer at a time, each for a bounded time: a stalled peer delays the next by at most that,
    // and the end of the instance not at all.
    const Deadline deadline = deadlineIn(kTimeoutSeconds);
    std::string message;
    if (!readAll(connection, message, kLongestMessage, deadline, m_wakeRead) || message.empty()) {
        return;
    }
    m_loop->post([onMessage = m_onMessage, message] { onMessage(message); });
    writeAll(connection, kReceipt, deadline, m_wakeRead);
}

bool SingleInstance::send(const std::string& message, std::string& error) const {
    if (m_socketPath.empty()) {
        error = "no instance folder";
        return false;
    }
    if (message.empty() || message.size() > kLongestMessage) {
        error = "a message of " + std::to_string(message.size()) + " bytes cannot be handed over";
        return false;
    }
    sockaddr_un address;
    fillAddress(m_socketPath, address);
    const Deadline deadline = deadlineIn(kTimeoutSeconds);
    // The running instance may still be starting: its socket comes a moment after its lock.
    int fd = -1;
    while (fd < 0) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = std::string("socket: ") + std::strerror(errno);
            return false;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        const int reason = errno;
        ::close(fd);
        fd = -1;
        if ((reason != ENOENT && reason != ECONNREFUSED && reason != EAGAIN) || !lockIsHeld(m_lockPath) ||
            std::chrono::steady_clock::now() >= deadline) {
            error = m_socketPath + ": " + std::strerror(reason);
            return false;
        }
        ::usleep(50 * 1000);
    }
    std::string receipt;
    const bool sent = peerIsThisUser(fd) && writeAll(fd, message, deadline) && ::shutdown(fd, SHUT_WR) == 0 &&
                      readAll(fd, receipt, 16, deadline) && receipt == kReceipt;
    ::close(fd);
    if (!sent) {
        error = "the running instance did not confirm the hand-over";
    }
    return sent;
}

}  // namespace oskit
