#pragma once

#include "runtime/services/cache/HttpResponseHeader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace tavix {

// Maps URLs to local files: the host's preload directory, a mounted package, the bundle's assets
// or the download cache under the work directory, and decides whether a cached copy may be used
// without asking the server. Lookups and setters run on the main thread; saveHeaders and
// keepsCachedCopy touch only one entry's files and may run on a transfer's thread.
class ResourceCache {
public:
    // Seconds since 1970; tests fix it.
    using Clock = std::function<int64_t()>;

    // Where a URL's content was found.
    enum Code : int32_t {
        Miss = 0,
        CachedFile = 2,
        Preloaded = 3,
        InArchive = 4,
        BundleAsset = 5,
    };

    struct Result {
        std::string url;
        std::string localPath;
        int32_t code = Miss;
        // The stored Location of a permanent redirect, kept so every lookup of the URL sees it.
        std::string redirect;
    };

    // The values of a conditional request, as stored beside a cached file ("" when none).
    struct Validators {
        std::string lastModified;
        std::string etag;
    };

    explicit ResourceCache(int mode, Clock clock = {});

    void setPreloadPath(const char* path);
    void setBaseUrl(const char* url);
    void reset();
    const std::string& baseUrl() const { return m_baseUrl; }

    // The URL resolved against the start page's directory; "" when it has no scheme.
    std::string resolveUrl(const std::string& url) const;
    bool lookup(const std::string& url, Result* result, std::string* redirectOut = nullptr);
    bool lookupUrl(const std::string& url, Result* result);
    // After a completed download: the URL is answered locally for the rest of the context. An
    // error status leaves the entry alone, so the next request asks the server again.
    void markCached(const std::string& url, long status = 200);

    bool isFresh(const std::string& path, std::string* redirectOut);
    Validators readValidators(const std::string& path) const;
    // Merges the response's fields into the side file for statuses 200 and 301 to 304; a 304 also
    // touches the data file. Other statuses write nothing.
    void saveHeaders(const std::string& path, const HttpResponseHeader& headers, long status) const;
    // Whether a completed download with `status` must leave the cached file `path` as it is: a good
    // cached copy survives an error status (the error body is dropped). An error body that does
    // take the place loses any side file here, so it can never look fresh.
    bool keepsCachedCopy(const std::string& path, long status) const;

    std::string getCachedHeaderJson(const std::string& url);
    std::string getCachedCharset(const std::string& url);

private:
    Result lookupUncached(const std::string& url);
    std::string relativePath(const std::string& keyNoQuery) const;
    int64_t now() const;
    int64_t savedTime(const HttpResponseHeader& headers, const std::string& path) const;
    bool readStoredHeaders(const std::string& url, HttpResponseHeader& out);

    int m_mode;
    Clock m_clock;
    std::string m_baseUrl;
    std::string m_assetsRoot;
    std::string m_preloadPath;
    std::string m_baseCacheDir;
    std::unordered_map<std::string, Result> m_memo;
};

}  // namespace tavix
