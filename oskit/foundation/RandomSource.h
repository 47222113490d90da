#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace oskit {

// Random numbers for the app code: the kernel's random source, unless a test puts a source of its
// own in its place (to make order numbers and identifiers predictable).
class RandomSource {
public:
    static std::uint32_t next();
    // A new random (version 4) UUID in upper case, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    static std::string uuidString();

    static void setSource(std::function<std::uint32_t()> source);
    static void reset();
};

}  // namespace oskit
