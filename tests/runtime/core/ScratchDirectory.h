/*
 * Brings the shared ScratchDirectory into tavix::test and adds readText, which returns a file's
 * raw bytes as a string.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ScratchDirectory.h"

namespace tavix::test {

using testsupport::ScratchDirectory;

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tavix::test
