/*
 * Builds the zip files that the archive tests read. makeZip writes each item through minizip's
 * writer, stored or deflated. makeDeflateBomb compresses one MiB of spaces itself with zlib and
 * hands those raw bytes to minizip again and again, with the true total size and CRC. readWhole
 * and writeWhole move whole files as bytes, and TempDir makes a unique folder that is removed with
 * its contents on destruction.
 */
#include "tests/runtime/services/files/ZipMaker.h"

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavix::testing {

std::string makeZip(const std::string& path, const std::vector<ZipItem>& items, uint32_t dosTime) {
    // Append mode 0 creates a new file; if that fails, the call throws, so no test goes on without
    // its zip.
    zipFile zip = zipOpen64(path.c_str(), 0);
    if (!zip) {
        throw std::runtime_error("cannot create " + path);
    }
    for (const ZipItem& item : items) {
        zip_fileinfo info{};
        info.dosDate = dosTime;
        // Method 0 with level 0 stores the bytes as they are; deflated items use zlib's default
        // level.
        zipOpenNewFileInZip64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              item.deflate ? Z_DEFLATED : 0, item.deflate ? Z_DEFAULT_COMPRESSION : 0, 0);
        // Each item is written in a single call, so its size must fit in unsigned.
        zipWriteInFileInZip(zip, item.bytes.data(), static_cast<unsigned>(item.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return path;
}

std::string makeDeflateBomb(const std::string& path, const std::string& name, uint32_t mebibytes) {
    // One MiB of spaces, the unit the bomb repeats.
    const std::string mebibyte(1u << 20, ' ');
    // One MiB deflated and fully flushed is a run of whole blocks that any copy can follow; an empty
    // final block ends the stream.
    z_stream stream{};
    // Negative window bits give raw deflate with no zlib header or trailer, the form a zip entry
    // holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound covers one MiB compressed; the 64 extra bytes leave room for the flush marker.
    std::string block(deflateBound(&stream, mebibyte.size()) + 64, '\0');
    // Points the stream at in and out, runs one deflate call and trims out to the bytes it
    // produced. The call is not repeated, so out must be big enough for all of them.
    auto deflateInto = [&stream](std::string& out, const std::string& in, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        out.resize(out.size() - stream.avail_out);
    };
    // A full flush ends on a byte boundary with the compression history reset. The block therefore
    // refers to nothing before it, and copies placed end to end decode as consecutive MiB of
    // spaces.
    deflateInto(block, mebibyte, Z_FULL_FLUSH);
    std::string tail(64, '\0');
    // Finishing with no input yields only the closing final block.
    deflateInto(tail, std::string(), Z_FINISH);
    deflateEnd(&stream);

    // CRC of one MiB, computed once. crc32_combine then extends the running CRC by one more MiB
    // for each copy, so 4000 copies need no 4000 MiB buffer.
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(mebibyte.data()), mebibyte.size());
    uLong crc = 0;
    zipFile zip = zipOpen64(path.c_str(), 0);
    if (!zip) {
        throw std::runtime_error("cannot create " + path);
    }
    zip_fileinfo info{};
    // The last argument asks for a raw entry: minizip writes the given bytes without compressing
    // them again, while the records name deflate.
    zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                         Z_BEST_COMPRESSION, 1);
    for (uint32_t i = 0; i < mebibytes; ++i) {
        zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(block.size()));
        crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(mebibyte.size()));
    }
    zipWriteInFileInZip(zip, tail.data(), static_cast<unsigned>(tail.size()));
    // A raw entry needs its uncompressed size and CRC supplied. Widening to uLong before the shift
    // gives the size in bytes, e.g. 4 << 20 = 4194304.
    zipCloseFileInZipRaw(zip, static_cast<uLong>(mebibytes) << 20, crc);
    zipClose(zip, nullptr);
    return path;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeWhole(const std::string& path, const std::string& bytes) {
    // Parent folders are made first, so a nested path can be written in one call.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TempDir::TempDir() {
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the new folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    // The trailing slash lets callers append file names directly.
    m_path = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace tavix::testing
