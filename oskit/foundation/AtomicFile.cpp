/*
 * Replaces a file's contents by writing a private temporary file beside it, flushing it, then
 * renaming it over the target and flushing the directory. A reader then sees either the old or the
 * new contents. makePrivateFolder creates a directory path and restricts it to its owner.
 */
#include "oskit/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace oskit {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may store only part of the buffer; the loop goes on from where it stopped and
        // retries on EINTR.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The rename itself reaches the disk only with the directory's own flush.
void syncDirectory(const std::filesystem::path& directory) {
    // An empty parent path means a bare file name, which is in the current directory. A failed
    // open or fsync is ignored.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target(path);
    std::error_code error;
    if (target.has_parent_path()) {
        // The error is ignored here; if the folder is missing, mkostemp fails next and the call
        // returns false.
        std::filesystem::create_directories(target.parent_path(), error);
    }
    // Kept in the target's own directory so that rename does not cross file systems. mkostemp
    // replaces the X's in place.
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The permissions are set before any data goes in, and fsync runs before rename so the new
    // name never points at unflushed data.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close always runs, and a failed close also counts as failure.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) {
        syncDirectory(target.parent_path());
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

bool makePrivateFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // chmod applies even when the folder already existed; a path that is not a directory gives
    // false.
    return std::filesystem::is_directory(path, error) && ::chmod(path.c_str(), 0700) == 0;
}

}  // namespace oskit
