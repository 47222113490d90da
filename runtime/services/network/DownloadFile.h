#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

// The temporary file a download streams into, written with plain write(2). The transfer hands over
// whole receive buffers, so a stdio buffer would only add a copy, and every stdio open and close
// walks the process's list of open streams under one lock: a burst of downloads has hundreds open.
class DownloadFile {
public:
    DownloadFile() = default;
    // Closes the file; the file itself stays on disk.
    ~DownloadFile() { close(); }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Creates the file empty (or empties it) for writing; false (errno set) when it cannot be made.
    bool create(const std::string& path);
    // True when every byte was written.
    bool write(const std::uint8_t* bytes, std::size_t size);
    void close();
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace tavix
