/*
 * Keeps one process-wide UrlCache behind a mutex. setShared first creates the new cache's disk
 * folder outside the lock, then swaps the pointer in under it. shared hands back a copy of the
 * pointer, so a caller's cache stays alive after another one is installed.
 */
#include "oskit/net/UrlCache.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "oskit/foundation/Log.h"

namespace oskit::net {

namespace {
std::mutex g_mutex;
std::shared_ptr<UrlCache> g_shared;
}  // namespace

UrlCache::UrlCache(std::uint64_t memoryCapacity, std::uint64_t diskCapacity, std::string diskPath)
    : m_memoryCapacity(memoryCapacity), m_diskCapacity(diskCapacity), m_diskPath(std::move(diskPath)) {}

std::shared_ptr<UrlCache> UrlCache::shared() {
    std::lock_guard lock(g_mutex);
    return g_shared;
}

void UrlCache::setShared(std::shared_ptr<UrlCache> cache) {
    if (cache && !cache->diskPath().empty()) {
        std::error_code error;
        // The error_code overload reports failure instead of throwing, and a folder that already
        // exists is not an error.
        std::filesystem::create_directories(cache->diskPath(), error);
        if (error) {
            nsLog("UrlCache: cannot make %s: %s", cache->diskPath().c_str(), error.message().c_str());
        }
    }
    std::lock_guard lock(g_mutex);
    g_shared = std::move(cache);
}

}  // namespace oskit::net
