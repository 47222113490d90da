#pragma once

#include "runtime/services/cache/ResourceCache.h"
#include "runtime/services/network/RequestCache.h"

namespace tavix {

// Network's download cache: the request road's questions answered by a ResourceCache of the
// context's run mode. The document loader reaches the cache itself to set the start page's base.
class ResourceRequestCache : public RequestCache {
public:
    explicit ResourceRequestCache(int mode, ResourceCache::Clock clock = {});

    ResourceCache& resources() { return m_cache; }

    void setPreloadPath(const char* path) override { m_cache.setPreloadPath(path); }
    void reset() override { m_cache.reset(); }
    std::string resolveUrl(const std::string& url) override { return m_cache.resolveUrl(url); }
    // A stored permanent redirect comes back as LookupStoredRedirect with its Location.
    bool lookup(const std::string& url, CacheLookup& result) override;
    CacheValidators readValidators(const std::string& localPath) override;
    void markCached(const std::string& url, std::int32_t status) override { m_cache.markCached(url, status); }
    std::string getCachedHeaderJson(const std::string& url) override {
        return m_cache.getCachedHeaderJson(url);
    }
    void saveHeaders(const std::string& localPath, const HttpResponseHeader& headers,
                     std::int32_t status) override;
    bool keepsCachedCopy(const std::string& localPath, std::int32_t status) override;

private:
    ResourceCache m_cache;
};

}  // namespace tavix
