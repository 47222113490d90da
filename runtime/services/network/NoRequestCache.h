#pragma once

#include "runtime/services/network/RequestCache.h"

namespace tavix {

// Network's cache when none is plugged in: nothing is ever found, URLs must be absolute, and each
// URL downloads into a file of its own under `directory` (named by a hash of the URL).
class NoRequestCache : public RequestCache {
public:
    // An empty directory means the application's caches directory + "/downloads".
    explicit NoRequestCache(std::string directory = {});

    void setPreloadPath(const char*) override {}
    void reset() override {}
    std::string resolveUrl(const std::string& url) override;
    bool lookup(const std::string& url, CacheLookup& result) override;
    CacheValidators readValidators(const std::string&) override { return {}; }
    void markCached(const std::string&, std::int32_t) override {}
    std::string getCachedHeaderJson(const std::string&) override { return "{}"; }
    void saveHeaders(const std::string&, const HttpResponseHeader&, std::int32_t) override {}
    // Every status replaces the file: there is no earlier copy worth keeping.
    bool keepsCachedCopy(const std::string&, std::int32_t) override { return false; }

    const std::string& directory() const { return m_directory; }

private:
    std::string m_directory;
};

}  // namespace tavix
