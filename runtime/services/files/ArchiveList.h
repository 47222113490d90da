#pragma once

#include "runtime/core/ByteBuffer.h"
#include "runtime/services/files/ZipArchive.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavix {

// Mounted zip packages in mount order; every search takes the first archive that matches. One
// mutex guards the list and every archive read, so any thread may search it.
class ArchiveList {
public:
    ArchiveList() = default;
    ~ArchiveList();
    ArchiveList(const ArchiveList&) = delete;
    ArchiveList& operator=(const ArchiveList&) = delete;

    // An unenciphered package named by an absolute path is read in place; any other is read whole
    // (a relative name from the packages already mounted, else from the bundle), deciphered with
    // RC4 when a key is given, and kept in memory while mounted.
    bool mount(const std::string& path, const std::string& key);
    bool mountPlain(const std::string& path) { return mount(path, std::string()); }
    void clear();

    bool contains(const std::string& name);
    std::optional<ByteBuffer> readEntry(const std::string& name);
    ZipEntryStat entryInfo(const std::string& name);
    size_t count();

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<ZipArchive>> m_list;
};

}  // namespace tavix
