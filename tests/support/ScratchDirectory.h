#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testsupport {

// A fresh directory under the system's temp folder, removed with everything in it at the end.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* prefix = "tavix-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            // An empty path would turn every path below it into one under "/" (and the clean-up
            // into a removal there).
            throw std::runtime_error("no scratch directory " + pattern + ": " + std::strerror(errno));
        }
        m_path = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes a file below the directory, making its parents.
    std::string write(const std::string& relative, const std::string& contents) const {
        std::filesystem::path file = m_path + "/" + relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
        return file.string();
    }

private:
    std::string m_path;
};

}  // namespace testsupport
