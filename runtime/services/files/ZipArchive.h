#pragma once

#include "runtime/core/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavix {

// Where an entry sits in the zip's central directory and what the directory says about it.
struct ZipEntryInfo {
    uint64_t directoryPos = 0;
    uint64_t entryNumber = 0;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    int method = 0;
    // MS-DOS date-time word: date in the high 16 bits, time in the low 16 bits.
    uint32_t dosTime = 0;
};

// Size and age of an entry as callers see them; zero-filled for a missing entry.
struct ZipEntryStat {
    uint64_t size = 0;
    uint32_t dosTime = 0;
};

// One zip package read from a file or from a block of memory, with an index of its entry names
// built once per open. Not safe for concurrent use: one archive has one current entry inside
// minizip, so callers serialise every call.
class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool openFile(const std::string& path);
    // The block must stay valid while the archive is open (see packageBytes).
    bool openMemory(const uint8_t* block, size_t size);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    bool contains(const std::string& name) const;
    // The whole entry with a NUL after it (not counted); none when the entry is missing, damaged,
    // enciphered, fails its CRC, or its directory record cannot be true. An empty entry gives a
    // buffer of size 0 that still holds its NUL.
    std::optional<ByteBuffer> readEntry(const std::string& name);
    ZipEntryStat entryInfo(const std::string& name) const;
    size_t entryCount() const { return m_index.size(); }
    // Every indexed name (directories are not indexed), in the index's order.
    std::vector<std::string> entryNames() const;

    // The bytes an archive opened from memory reads; kept here by the archive list that owns them.
    ByteBuffer& packageBytes() { return m_packageBytes; }

    struct MemoryStream {
        const uint8_t* block = nullptr;
        uint64_t size = 0;
        uint64_t position = 0;
    };

private:
    void buildIndex();
    bool entryIsPlausible(const ZipEntryInfo& info) const;

    void* m_handle = nullptr;
    uint64_t m_archiveSize = 0;
    MemoryStream m_memory;
    std::unordered_map<std::string, ZipEntryInfo> m_index;
    ByteBuffer m_packageBytes;
};

}  // namespace tavix
