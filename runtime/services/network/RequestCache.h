#pragma once

#include <cstdint>
#include <string>

#include "runtime/services/cache/HttpResponseHeader.h"

namespace tavix {

// Where a GET into a file may be answered without the network.
enum LookupCode : std::int32_t {
    LookupMiss = 0,
    LookupCachedFile = 2,
    LookupPreloaded = 3,
    LookupInArchive = 4,
    LookupBundleAsset = 5,
    // A stored permanent redirect: Network follows `redirect` without a transfer.
    LookupStoredRedirect = 6,
};

struct CacheLookup {
    std::string localPath;
    std::int32_t code = LookupMiss;
    std::string redirect;
};

// The values for a conditional request, as stored beside a cached file ("" when none).
struct CacheValidators {
    std::string lastModified;
    std::string etag;
};

// Everything Network asks of the download cache. Every call but saveHeaders and keepsCachedCopy
// comes on the main thread; those two come on the network thread after a download without an
// explicit save path.
class RequestCache {
public:
    virtual ~RequestCache() = default;

    virtual void setPreloadPath(const char* path) = 0;
    // Forgets the start page's base and the preload directory (Network::cancelAll).
    virtual void reset() = 0;
    // The absolute URL of a request's URL text; "" when it cannot be resolved.
    virtual std::string resolveUrl(const std::string& url) = 0;
    // False only for an empty URL.
    virtual bool lookup(const std::string& url, CacheLookup& result) = 0;
    virtual CacheValidators readValidators(const std::string& localPath) = 0;
    // A download of the URL into its local path completed with the HTTP status `status`.
    virtual void markCached(const std::string& url, std::int32_t status) = 0;
    // The stored response fields of a cached URL as a JSON object text ("{}" when none).
    virtual std::string getCachedHeaderJson(const std::string& url) = 0;
    virtual void saveHeaders(const std::string& localPath, const HttpResponseHeader& headers,
                             std::int32_t status) = 0;
    // Whether a completed download with `status` must leave the local file as it is (its body is
    // dropped); otherwise the body replaces the file.
    virtual bool keepsCachedCopy(const std::string& localPath, std::int32_t status) = 0;
};

}  // namespace tavix
