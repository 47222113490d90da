#include "tests/runtime/services/files/ZipMaker.h"

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavix::testing {

std::string makeZip(const std::string& path, const std::vector<ZipItem>& items, uint32_t dosTime) {
    zipFile zip = zipOpen64(path.c_str(), 0);
    if (!zip) {
        throw std::runtime_error("cannot create " + path);
    }
    for (const ZipItem& item : items) {
        zip_fileinfo info{};
        info.dosDate = dosTime;
        zipOpenNewFileInZip64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              item.deflate ? Z_DEFLATED : 0, item.deflate ? Z_DEFAULT_COMPRESSION : 0, 0);
        zipWriteInFileInZip(zip, item.bytes.data(), static_cast<unsigned>(item.bytes.size()));
        zipCloseFileInZip(zip);
    }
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
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace tavix::testing
