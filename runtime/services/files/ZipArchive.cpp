/*
 * Reads zip packages through minizip, from a file or from a caller's block through the memory
 * callbacks below. Each open first closes the archive, opens the minizip handle, records the
 * archive's size and builds an index from entry name to its central directory position and
 * recorded sizes. readEntry looks the name up, checks the recorded sizes against fixed limits and
 * the archive size, jumps straight to the entry and reads it whole into one allocated block with a
 * NUL after it. For a memory archive, m_memory is the state every callback receives.
 */
#include "runtime/services/files/ZipArchive.h"

#include <unzip.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace tavix {

namespace {

// Deflate cannot expand data by more than about 1032:1; a directory record claiming more lies.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Room for small entries: a 1-byte compressed entry may claim up to 1 * 1032 + 1024 = 2056 bytes.
constexpr uint64_t kDeflateSlack = 1024;
// An entry is read whole into memory: past this it is refused before any inflating, so a package
// cannot keep the runtime busy (or its memory full) for long.
constexpr uint64_t kMaxEntryBytes = uint64_t{256} << 20;
// Real files seldom shrink by more than 100:1; a large entry that claims to is a compression bomb
// whose inflating alone would take seconds.
constexpr uint64_t kLargeEntryBytes = uint64_t{16} << 20;
// Example: a 20 MiB entry (20971520 bytes) needs at least 209705 compressed bytes, since 209704 *
// 100 + 1024 falls short.
constexpr uint64_t kMaxLargeEntryRatio = 100;
// Initial room for a name and its NUL; buildIndex grows it for longer names.
constexpr size_t kNameBufferSize = 2048;

// The name argument is ignored; the opaque pointer is m_memory, and returning it makes it the
// handle every other callback gets.
voidpf memoryOpen(voidpf opaque, const void*, int) {
    auto* stream = static_cast<ZipArchive::MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

// Copies at most what is left after the position, so a read at the end returns 0.
uLong memoryRead(voidpf, voidpf handle, void* buffer, uLong size) {
    auto* stream = static_cast<ZipArchive::MemoryStream*>(handle);
    uint64_t available = stream->size - stream->position;
    uint64_t count = size < available ? size : available;
    std::memcpy(buffer, stream->block + stream->position, count);
    stream->position += count;
    return static_cast<uLong>(count);
}

// The archive is only read, so writes report no bytes.
uLong memoryWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T memoryTell(voidpf, voidpf handle) {
    return static_cast<ZipArchive::MemoryStream*>(handle)->position;
}

// Rejects any target past the end; testing offset alone first keeps base + offset from wrapping.
// Example: size 100, position 60, SEEK_CUR 50 gives 110 and fails.
long memorySeek(voidpf, voidpf handle, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<ZipArchive::MemoryStream*>(handle);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = stream->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = stream->size;
            break;
        default:
            return -1;
    }
    if (offset > stream->size || base + offset > stream->size) {
        return -1;
    }
    stream->position = base + offset;
    return 0;
}

// The block belongs to the caller, so closing frees nothing.
int memoryClose(voidpf, voidpf) {
    return 0;
}

int memoryError(voidpf, voidpf) {
    return 0;
}

// A file that cannot be opened or measured gives 0, after which entryIsPlausible refuses every
// entry with compressed bytes.
uint64_t fileSizeOf(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return 0;
    }
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fclose(file);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

}  // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive() {
    close();
}

// Closing first drops the old handle and index, so a failed open leaves the archive closed.
bool ZipArchive::openFile(const std::string& path) {
    close();
    m_handle = unzOpen64(path.c_str());
    if (!m_handle) {
        return false;
    }
    m_archiveSize = fileSizeOf(path);
    buildIndex();
    return isOpen();
}

bool ZipArchive::openMemory(const uint8_t* block, size_t size) {
    close();
    if (!block) {
        return false;
    }
    // m_memory is filled before unzOpen2_64, which calls memoryOpen and reads the directory
    // through it; the archive cannot be copied or moved, so the address given as opaque stays
    // valid.
    m_memory = MemoryStream{block, size, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryError;
    functions.opaque = &m_memory;
    m_handle = unzOpen2_64("memory", &functions);
    if (!m_handle) {
        // A failed open keeps no pointer to the caller's block.
        m_memory = {};
        return false;
    }
    m_archiveSize = size;
    buildIndex();
    return isOpen();
}

// m_packageBytes is left alone, so the owner's bytes outlive a close.
void ZipArchive::close() {
    m_index.clear();
    if (m_handle) {
        unzClose(m_handle);
        m_handle = nullptr;
    }
    m_memory = {};
    m_archiveSize = 0;
}

void ZipArchive::buildIndex() {
    std::vector<char> name(kNameBufferSize);
    // Any minizip error ends the scan and keeps the entries indexed so far.
    for (int status = unzGoToFirstFile(m_handle); status == UNZ_OK; status = unzGoToNextFile(m_handle)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_handle, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            break;
        }
        // A name as long as the buffer or longer was cut short, so the buffer grows to its length
        // plus one and the record is read again.
        if (info.size_filename >= name.size()) {
            name.resize(info.size_filename + 1);
            if (unzGetCurrentFileInfo64(m_handle, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
                UNZ_OK) {
                break;
            }
        }
        std::string entryName(name.data(), info.size_filename);
        // Empty names and folder records are skipped, and for a repeated name the first record
        // wins.
        if (entryName.empty() || entryName.back() == '/' || m_index.count(entryName)) {
            continue;
        }
        // The saved position lets readEntry jump to the record without scanning the directory
        // again.
        unz64_file_pos position{};
        if (unzGetFilePos64(m_handle, &position) != UNZ_OK) {
            break;
        }
        ZipEntryInfo entry;
        entry.directoryPos = position.pos_in_zip_directory;
        entry.entryNumber = position.num_of_file;
        entry.size = info.uncompressed_size;
        entry.compressedSize = info.compressed_size;
        entry.method = static_cast<int>(info.compression_method);
        entry.dosTime = static_cast<uint32_t>(info.dosDate);
        m_index.emplace(std::move(entryName), entry);
    }
}

bool ZipArchive::contains(const std::string& name) const {
    return m_index.count(name) != 0;
}

ZipEntryStat ZipArchive::entryInfo(const std::string& name) const {
    auto found = m_index.find(name);
    if (found == m_index.end() || !isOpen()) {
        return {};
    }
    return {found->second.size, found->second.dosTime};
}

// The directory's sizes decide the allocation, so they are checked against what the archive can
// physically hold before any memory is taken.
bool ZipArchive::entryIsPlausible(const ZipEntryInfo& info) const {
    // An entry whose compressed bytes exceed the whole archive cannot be real.
    if (info.size > kMaxEntryBytes || info.compressedSize > m_archiveSize) {
        return false;
    }
    if (info.method == 0) {
        // Stored entries are kept as they are, so both sizes must match.
        return info.size == info.compressedSize;
    }
    if (info.method == Z_DEFLATED) {
        // Past 16 MiB the tighter 100:1 ratio applies.
        const uint64_t ratio = info.size > kLargeEntryBytes ? kMaxLargeEntryRatio : kMaxDeflateRatio;
        return info.size <= info.compressedSize * ratio + kDeflateSlack;
    }
    // Any other compression method is refused.
    return false;
}

std::optional<ByteBuffer> ZipArchive::readEntry(const std::string& name) {
    auto found = m_index.find(name);
    if (found == m_index.end() || !isOpen() || !entryIsPlausible(found->second)) {
        return std::nullopt;
    }
    const ZipEntryInfo& info = found->second;
    unz64_file_pos position{info.directoryPos, info.entryNumber};
    if (unzGoToFilePos64(m_handle, &position) != UNZ_OK ||
        unzOpenCurrentFile3(m_handle, nullptr, nullptr, 0, nullptr) != UNZ_OK) {
        return std::nullopt;
    }
    // At most 256 MiB here, so the size plus the extra byte fits in size_t and each read count
    // fits in unsigned.
    size_t size = static_cast<size_t>(info.size);
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    if (!block) {
        unzCloseCurrentFile(m_handle);
        return std::nullopt;
    }
    size_t done = 0;
    bool failed = false;
    while (done < size) {
        int count = unzReadCurrentFile(m_handle, block + done, static_cast<unsigned>(size - done));
        // 0 (end of data) or a negative error before the recorded size is reached means the entry
        // is shorter than its record or damaged.
        if (count <= 0) {
            failed = true;
            break;
        }
        done += static_cast<size_t>(count);
    }
    // Data beyond the recorded size means the record lied.
    char extra = 0;
    if (!failed && unzReadCurrentFile(m_handle, &extra, 1) != 0) {
        failed = true;
    }
    // Closing after a complete read is where minizip reports a CRC mismatch; the block is freed on
    // any failure.
    if (unzCloseCurrentFile(m_handle) != UNZ_OK || failed) {
        std::free(block);
        return std::nullopt;
    }
    // The NUL sits past the counted size, so a text entry can be used as a C string.
    block[size] = 0;
    ByteBuffer bytes;
    bytes.adopt(block, size);
    return bytes;
}

// The order is the unordered_map's, which is unspecified.
std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    names.reserve(m_index.size());
    for (const auto& entry : m_index) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace tavix
