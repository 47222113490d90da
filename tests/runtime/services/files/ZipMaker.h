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
