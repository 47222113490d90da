#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

// The body of a download while it is received, written with plain write(2): the transfer hands
// over whole receive buffers, so a stdio buffer would only add a copy, and every stdio open and
// close walks the process's list of open streams under one lock.
//
// The body is a file without a name (O_TMPFILE) in the folder of its destination, which gets the
// destination's name once complete: no reader ever sees half a file, an interrupted download leaves
// nothing behind, and a new file costs one directory entry where a named temporary file and its
// rename cost three look-ups and two entries. It takes a temporary name only to replace a file in
// one rename, and where the file system has no nameless files it is the named temporary file
// throughout. Bodies of one destination at once (a game loading one sound several times) each
// take a temporary name of their own: "#temp", then "#temp2" and so on.
class DownloadFile {
public:
    DownloadFile() = default;
    // Closes the file: a nameless body is gone, a named one stays on disk.
    ~DownloadFile() { close(); }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Opens an empty body for the file `path`; `path` + "#temp" is the temporary name it takes when
    // it needs one. False (errno set) when it cannot be made, ENOENT when the folder is missing.
    bool create(const std::string& path);
    // Empties the body: a later response replaces an earlier one's.
    bool rewind();
    // True when every byte was written.
    bool write(const std::uint8_t* bytes, std::size_t size);
    // Gives the complete body the name `path`, replacing a file there in one step, and closes it.
    // False (errno set, the body dropped) when it cannot.
    bool publish(const std::string& path);
    // Closes the body and deletes it.
    void discard();
    void close();
    explicit operator bool() const { return m_fd >= 0; }

    // Whether bodies may be nameless where the file system has such files (the default); false
    // makes every body a named temporary file, as where it has none.
    static void allowNamelessFiles(bool allowed);

private:
    // A nameless body's way to `path`.
    bool linkInPlace(const std::string& path);
    // Renames the named body over `path`; removes it when that fails.
    bool replaceWithTempFile(const std::string& path);
    void closeDescriptor();
    // Lets another body of the destination have the temporary name.
    void releaseTempPath();

    int m_fd = -1;
    bool m_nameless = false;
    // The temporary name this body holds; empty when none.
    std::string m_tempPath;
};

}  // namespace tavix
