#include "runtime/services/network/DownloadFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavix {

bool DownloadFile::create(const std::string& path) {
    close();
    do {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    return m_fd >= 0;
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

void DownloadFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace tavix
