/*
 * Adapts a ResourceCache to the RequestCache interface that Network asks. Each method forwards to
 * the owned cache, and lookup and readValidators copy the cache's result types into the
 * request-side ones.
 */
#include "runtime/services/network/ResourceRequestCache.h"

namespace tavix {

ResourceRequestCache::ResourceRequestCache(int mode, ResourceCache::Clock clock)
    : m_cache(mode, std::move(clock)) {}

bool ResourceRequestCache::lookup(const std::string& url, CacheLookup& result) {
    ResourceCache::Result found;
    if (!m_cache.lookup(url, &found)) {
        return false;
    }
    result.localPath = found.localPath;
    result.redirect = found.redirect;
    // A stored redirect takes precedence over the stored status. Any non-empty Location makes the
    // code LookupStoredRedirect, so the caller follows result.redirect instead of using localPath.
    result.code = found.redirect.empty() ? found.code : LookupStoredRedirect;
    return true;
}

CacheValidators ResourceRequestCache::readValidators(const std::string& localPath) {
    ResourceCache::Validators validators = m_cache.readValidators(localPath);
    return {std::move(validators.lastModified), std::move(validators.etag)};
}

void ResourceRequestCache::saveHeaders(const std::string& localPath, const HttpResponseHeader& headers,
                                       std::int32_t status) {
    m_cache.saveHeaders(localPath, headers, status);
}

bool ResourceRequestCache::keepsCachedCopy(const std::string& localPath, std::int32_t status) {
    return m_cache.keepsCachedCopy(localPath, status);
}

}  // namespace tavix
