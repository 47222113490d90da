#pragma once

#include "runtime/services/files/UniqueFd.h"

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
//
// The destination's folder is opened once, when the body is made, and every name is made in that
// open folder: a link put in place of the folder meanwhile does not move where the body lands.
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
    // The same for the file `name` in the open folder `folder` (a game's path, whose folder was
    // opened within its roots).
    bool createIn(UniqueFd folder, const std::string& name);
    // Empties the body: a later response replaces an earlier one's.
    bool rewind();
    // True when every byte was written.
    bool write(const std::uint8_t* bytes, std::size_t size);
    // Gives the complete body its destination's name, replacing a file there in one step, and
    // closes it. False (errno set, the body dropped) when it cannot.
    bool publish();
    // Closes the body and deletes it.
    void discard();
    void close();
    explicit operator bool() const { return m_fd >= 0; }

    // Whether bodies may be nameless where the file system has such files (the default); false
    // makes every body a named temporary file, as where it has none.
    static void allowNamelessFiles(bool allowed);

private:
    // A nameless body's way to its name.
    bool linkInPlace();
    // Renames the named body over the destination; removes it when that fails.
    bool replaceWithTempFile();
    void closeDescriptor();
    // Lets another body of the destination have the temporary name.
    void releaseTempName();

    int m_fd = -1;
    bool m_nameless = false;
    // The destination's folder and name in it.
    UniqueFd m_folder;
    std::string m_name;
    // Tells the destination's folder apart from others for the temporary names held.
    std::string m_folderKey;
    // The temporary name in the folder this body holds; empty when none.
    std::string m_tempName;
};

}  // namespace tavix
