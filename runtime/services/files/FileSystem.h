#pragma once

#include "runtime/core/ByteBuffer.h"
#include "runtime/services/files/ArchiveList.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

// The runtime's one file layer over three places: the disk (absolute paths), the mounted zip
// packages (relative paths, searched first) and the bundle's resources (relative paths, last).
// Reads may come from any thread; the work directory and the key are set only at the player's
// start, before workers run.
class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The process-wide instance every service uses.
    static FileSystem& shared();

    void reset();
    void setWorkDirectory(const std::string& dir);
    const std::string& rootPath() const { return m_workDir; }
    // The key of enciphered packages, from the host's "encKey" option; never built in.
    void setArchiveKey(const std::string& key) { m_archiveKey = key; }

    // The whole file. A package entry comes back as stored; otherwise, unless binary, byte-order
    // marks are honoured and the text is converted from `charset` (UTF-8 when empty) to UTF-8.
    ByteBuffer readText(const std::string& path, bool binary, const std::string& charset = std::string());
    ByteBuffer readFromArchives(const std::string& name);
    // readText's handling of a file's bytes read elsewhere; `path` only names it in the log.
    static ByteBuffer decodeText(ByteBuffer buffer, bool binary, const std::string& charset,
                                 const std::string& path);

    bool exists(const std::string& path);
    // The bytes readText(path, true) would give, found the same way without reading; 0 if none.
    std::uint64_t sizeOf(const std::string& path);
    bool isDirectory(const std::string& path);
    bool hasArchiveEntry(const std::string& name) { return m_archives.contains(name); }
    ZipEntryStat archiveEntryInfo(const std::string& name) { return m_archives.entryInfo(name); }

    bool writeFile(const std::string& path, const void* bytes, size_t size);
    bool removeFile(const std::string& path);
    bool makeDirs(const std::string& path);
    bool makeParentDirs(const std::string& path);

    bool loadArchive(const std::string& path) { return m_archives.mount(path, m_archiveKey); }
    void unloadArchives() { m_archives.clear(); }
    ArchiveList& archives() { return m_archives; }

private:
    std::string m_workDir;
    std::string m_archiveKey;
    ArchiveList m_archives;
};

}  // namespace tavix
