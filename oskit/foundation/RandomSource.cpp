/*
 * Supplies 32-bit random numbers from a replaceable source: a function set through setSource when
 * there is one, otherwise getrandom, falling back to std::random_device. The source sits in a
 * mutex-guarded global, and uuidString takes its 16 bytes from four calls to next.
 */
#include "oskit/foundation/RandomSource.h"

#include <sys/random.h>

#include <array>
#include <cstdio>
#include <mutex>
#include <random>

namespace oskit {

namespace {

std::mutex g_randomMutex;
std::function<std::uint32_t()> g_randomSource;

std::uint32_t systemRandom() {
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) {
        return value;
    }
    // getrandom only fails before the kernel's pool is ready; random_device still gives numbers.
    static std::random_device device;
    return device();
}

}  // namespace

std::uint32_t RandomSource::next() {
    std::function<std::uint32_t()> source;
    {
        std::lock_guard lock(g_randomMutex);
        // The function is copied out and called after the lock is released. A source may then call
        // setSource itself, and a concurrent setSource cannot destroy it mid-call.
        source = g_randomSource;
    }
    if (source) {
        return source();
    }
    return systemRandom();
}

std::string RandomSource::uuidString() {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = next();
        for (std::size_t k = 0; k < 4; ++k) {
            // Each word fills four bytes, lowest byte first.
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    // These two lines set the version nibble to 4 and the variant bits to 10. As a result, the
    // third group always starts with "4" and the fourth with 8, 9, A or B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    // The buffer holds 36 characters plus the terminating NUL.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

void RandomSource::setSource(std::function<std::uint32_t()> source) {
    std::lock_guard lock(g_randomMutex);
    g_randomSource = std::move(source);
}

void RandomSource::reset() {
    setSource(nullptr);
}

}  // namespace oskit
