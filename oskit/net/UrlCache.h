#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace oskit::net {

// The process's shared URL cache settings (the platform's NSURLCache): memory and disk capacities
// and the folder that holds the disk part. Installing one makes its folder; the HTTP client sends
// uncacheable requests only (every platform request is a POST), so nothing is stored in it yet.
class UrlCache {
public:
    UrlCache(std::uint64_t memoryCapacity, std::uint64_t diskCapacity, std::string diskPath);

    std::uint64_t memoryCapacity() const { return m_memoryCapacity; }
    std::uint64_t diskCapacity() const { return m_diskCapacity; }
    const std::string& diskPath() const { return m_diskPath; }

    // The installed cache (null before any is).
    static std::shared_ptr<UrlCache> shared();
    // Makes `cache` the shared one and creates its folder (a failure is logged, not fatal).
    static void setShared(std::shared_ptr<UrlCache> cache);

private:
    std::uint64_t m_memoryCapacity;
    std::uint64_t m_diskCapacity;
    std::string m_diskPath;
};

}  // namespace oskit::net
