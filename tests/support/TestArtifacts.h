#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Where a test keeps a picture for people to look at: build/test-artifacts/NAME. The including
// test target defines TAVIX_BINARY_DIR.
inline std::string artifactPath(const std::string& name) {
    const std::string folder = std::string(TAVIX_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

}  // namespace testsupport
