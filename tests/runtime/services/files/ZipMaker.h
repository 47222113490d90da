#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavix::testing {

struct ZipItem {
    std::string name;
    std::string bytes;
    bool deflate = true;
};

// Writes a real zip file with minizip's writer; every entry carries the given MS-DOS date-time word.
std::string makeZip(const std::string& path, const std::vector<ZipItem>& items,
                    uint32_t dosTime = 0x5A2B6C3D);

// A zip whose one deflated entry `name` inflates to `mebibytes` MiB of spaces while the file stays
// about a thousand times smaller, with true sizes and CRC in its records (a compression bomb that
// lies about nothing). Made in well under a second by repeating one flushed deflate block.
std::string makeDeflateBomb(const std::string& path, const std::string& name, uint32_t mebibytes);

std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, const std::string& bytes);

// A temporary directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends with '/'.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace tavix::testing
