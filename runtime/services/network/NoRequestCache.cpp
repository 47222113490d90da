/*
 * Gives each absolute URL a fixed download path under one directory and never reports a local
 * copy.
 */
#include "runtime/services/network/NoRequestCache.h"

#include <cstdio>

#include "oskit/app/AppPaths.h"
#include "runtime/core/Url.h"

namespace tavix {

NoRequestCache::NoRequestCache(std::string directory)
    : m_directory(directory.empty() ? oskit::AppPaths::cachesDirectory() + "/downloads"
                                    : std::move(directory)) {}

std::string NoRequestCache::resolveUrl(const std::string& url) {
    Url parsed = Url::fromString(url);
    // A URL without a scheme cannot be resolved and yields "".
    return parsed.scheme() ? parsed.toString() : std::string();
}

bool NoRequestCache::lookup(const std::string& url, CacheLookup& result) {
    if (url.empty()) {
        return false;
    }
    // FNV-1a: a stable name per URL, so a repeated download replaces its own file.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : url) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char name[17];
    // Sixteen hex digits and the terminator fill the 17-byte buffer exactly.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    // Always a miss, yet returns true so that the download gets this path.
    result = CacheLookup{m_directory + "/" + name, LookupMiss, {}};
    return true;
}

}  // namespace tavix
