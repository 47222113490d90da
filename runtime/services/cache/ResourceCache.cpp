/*
 * Decides where a URL's content is read from, and whether a cached download may be used without
 * asking the server. lookup memoises one Result per URL for the life of the object (reset does not
 * clear the memo) and computes it once in lookupUncached. That tries the preload directory, the
 * mounted packages and the bundle's assets before the download cache under the work directory.
 * isFresh judges a cached file from its "#header" side file, into which saveHeaders merges each
 * response; without a base URL from setBaseUrl no cached file is fresh.
 */
#include "runtime/services/cache/ResourceCache.h"

#include "runtime/core/NativeOptions.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/core/Url.h"
#include "runtime/services/cache/CacheKey.h"
#include "runtime/services/cache/CacheText.h"
#include "runtime/services/files/FileSystem.h"

#include <utime.h>

#include <ctime>

namespace tavix {

namespace {

constexpr const char* kHeaderSuffix = "#header";

std::string textOf(const ByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

bool keepsSideFile(long status) {
    return status == 200 || (status >= 301 && status <= 304);
}

// Besides 400 and above, a status of 0 or below counts as an error.
bool isErrorStatus(long status) {
    return status >= 400 || status <= 0;
}

}  // namespace

ResourceCache::ResourceCache(int mode, Clock clock)
    : m_mode(mode), m_clock(std::move(clock)), m_assetsRoot(getOptionString("assetsRoot", "game/")) {
    m_memo.max_load_factor(1.0f);
}

int64_t ResourceCache::now() const {
    // Without an injected clock, the wall clock in whole seconds.
    return m_clock ? m_clock() : static_cast<int64_t>(std::time(nullptr));
}

void ResourceCache::setPreloadPath(const char* path) {
    // A relative path is ignored and leaves any earlier preload path in place.
    if (!isAbsoluteCPath(path)) {
        return;
    }
    m_preloadPath = path;
    // Ends in '/', so a cache key or relative path can be appended directly.
    if (m_preloadPath.back() != '/') {
        m_preloadPath += '/';
    }
}

void ResourceCache::setBaseUrl(const char* url) {
    if (!url) {
        return;
    }
    Url base = Url::fromString(url);
    // The start page's last segment is dropped, so relative URLs resolve against its directory.
    base.removeLastPathSegment();
    m_baseUrl = base.toString();
    // The directory's cache key up to its last '/'; relativePath strips it from keys under it.
    m_baseCacheDir = dirnameOf(CacheKey::fromUrl(base));
}

void ResourceCache::reset() {
    m_baseUrl.clear();
    m_preloadPath.clear();
    FileSystem::shared().unloadArchives();
}

std::string ResourceCache::resolveUrl(const std::string& url) const {
    Url resolved = Url::fromRelative(m_baseUrl, url);
    return resolved.scheme() ? resolved.toString() : std::string();
}

bool ResourceCache::lookup(const std::string& url, Result* result, std::string* redirectOut) {
    // A null result or empty URL fails; any other URL returns true, even as a Miss.
    if (!result || url.empty()) {
        return false;
    }
    auto found = m_memo.find(url);
    if (found == m_memo.end()) {
        // The memo never evicts, so later lookups of the URL see this result even if files change,
        // except for markCached's upgrade.
        found = m_memo.emplace(url, lookupUncached(url)).first;
    }
    *result = found->second;
    // redirectOut is written only when a redirect is stored, otherwise left as it was.
    if (redirectOut && !found->second.redirect.empty()) {
        *redirectOut = found->second.redirect;
    }
    return true;
}

bool ResourceCache::lookupUrl(const std::string& url, Result* result) {
    return lookup(resolveUrl(url), result);
}

void ResourceCache::markCached(const std::string& url, long status) {
    auto found = m_memo.find(url);
    // Only a Miss whose local path now holds a regular file is upgraded; since a Miss carries the
    // download-cache path, that is where the finished download must be.
    if (found != m_memo.end() && found->second.code == Miss && !isErrorStatus(status) &&
        isRegularFile(found->second.localPath)) {
        found->second.code = CachedFile;
    }
}

std::string ResourceCache::relativePath(const std::string& keyNoQuery) const {
    // Without a base directory only the file name is used, so a key ending "/a/b.png" gives
    // "b.png".
    if (m_baseCacheDir.empty()) {
        return fileNameOf(keyNoQuery);
    }
    // A key outside the base directory is used whole.
    return startsWith(keyNoQuery, m_baseCacheDir) ? keyNoQuery.substr(m_baseCacheDir.size()) : keyNoQuery;
}

ResourceCache::Result ResourceCache::lookupUncached(const std::string& url) {
    CacheKey key = CacheKey::fromUrl(Url::fromString(url));
    std::string rel = relativePath(key.noQuery);
    FileSystem& files = FileSystem::shared();
    Result result{url, {}, Miss, {}};
    // In mode 0 with a preload directory the whole key is tried there first, then the relative
    // path there, then in the packages; other setups consult only the packages.
    if (m_mode == 0 && !m_preloadPath.empty()) {
        if (isRegularFile(m_preloadPath + key.noQuery)) {
            return {url, m_preloadPath + key.noQuery, Preloaded, {}};
        }
        if (!isAbsolutePath(rel)) {
            if (isRegularFile(m_preloadPath + rel)) {
                return {url, m_preloadPath + rel, Preloaded, {}};
            }
            if (files.hasArchiveEntry(rel)) {
                return {url, rel, InArchive, {}};
            }
        }
    } else if (!isAbsolutePath(rel) && files.hasArchiveEntry(rel)) {
        return {url, rel, InArchive, {}};
    }
    // Bundle assets are consulted only in mode 0.
    if (m_mode == 0 && resourceFileExists(m_assetsRoot + rel)) {
        return {url, m_assetsRoot + rel, BundleAsset, {}};
    }
    // A Miss still carries the download-cache path, where the file is expected once downloaded.
    result.localPath = files.rootPath() + key.full;
    // A stale cached file stays a Miss; isFresh fills the redirect of a stored 301.
    if (isRegularFile(result.localPath) && isFresh(result.localPath, &result.redirect)) {
        result.code = CachedFile;
    }
    return result;
}

int64_t ResourceCache::savedTime(const HttpResponseHeader& headers, const std::string& path) const {
    auto saved = headers.saveTime();
    // A positive Tavix-Save-Time wins; otherwise the data file's modification time, which a 304
    // refreshes through saveHeaders.
    return saved && *saved > 0 ? *saved : fileModificationTime(path);
}

bool ResourceCache::isFresh(const std::string& path, std::string* redirectOut) {
    // Mode 1 never treats a cached copy as fresh.
    if (m_mode == 1 || m_baseUrl.empty()) {
        return false;
    }
    if (redirectOut) {
        redirectOut->clear();
    }
    if (path.empty()) {
        return false;
    }
    ByteBuffer text = FileSystem::shared().readText(path + kHeaderSuffix, false);
    if (text.isEmpty()) {
        return false;
    }
    HttpResponseHeader headers = HttpResponseHeader::fromText(textOf(text));
    long code = headers.responseCode();
    // A stored 301 is fresh with no time limit and hands back its Location.
    if (code == 301) {
        if (redirectOut) {
            *redirectOut = headers.location();
        }
        return true;
    }
    CacheControl control;
    bool hasCacheHeader = headers.cacheControl(control);
    if (control.flags & (CacheControl::kNoCache | CacheControl::kNoStore | CacheControl::kPragmaNoCache)) {
        return false;
    }
    int64_t current = now();
    if (control.flags & CacheControl::kMaxAge) {
        // Saved at 1000 with max-age 60, the copy is fresh while the clock reads 1060 or less.
        return savedTime(headers, path) + control.maxAge >= current;
    }
    auto date = headers.date();
    if (!date) {
        // Without a Date, the recorded Tavix-Response-Time stands in.
        date = headers.responseTime();
    }
    if (auto expires = headers.expires()) {
        // The lifetime the server gave, counted from when the copy was saved on this clock, so a
        // copy does not stay fresh forever once Expires has passed.
        if (!date || *date <= 0) {
            return *expires > current;
        }
        // With Date 1000 and Expires 1600, a copy saved at 5000 stays fresh until the clock
        // reaches 5600.
        return *expires > *date && savedTime(headers, path) + (*expires - *date) > current;
    }
    int64_t dateValue = date.value_or(0);
    // Only a 200 without must-revalidate gets the heuristic lifetime: a tenth of the age
    // Last-Modified had at Date, so Date 10000 and Last-Modified 9000 allow 100 seconds after
    // saving.
    if (code == 200 && !(control.flags & CacheControl::kMustRevalidate)) {
        auto lastModified = headers.lastModified();
        if (lastModified && dateValue >= *lastModified) {
            if (savedTime(headers, path) + (dateValue - *lastModified) / 10 < current) {
                return false;
            }
        } else if (!lastModified && !hasCacheHeader) {
            return false;
        }
    }
    // Every case that reaches here, including one within its heuristic lifetime, counts as fresh
    // only if an ETag is stored.
    return headers.has("etag");
}

ResourceCache::Validators ResourceCache::readValidators(const std::string& path) const {
    Validators validators;
    // Only an absolute path to an existing file is read; otherwise both validators are "".
    if (path.empty() || path[0] != '/' || !FileSystem::shared().exists(path)) {
        return validators;
    }
    ByteBuffer text = FileSystem::shared().readText(path + kHeaderSuffix, false);
    HttpResponseHeader headers = HttpResponseHeader::fromText(textOf(text));
    // A missing side file parses to no fields, so both values come back "".
    validators.lastModified = headers.get("last-modified");
    validators.etag = headers.get("etag");
    return validators;
}

void ResourceCache::saveHeaders(const std::string& path, const HttpResponseHeader& headers,
                                long status) const {
    if (path.empty() || !keepsSideFile(status)) {
        return;
    }
    FileSystem& files = FileSystem::shared();
    std::string sidePath = path + kHeaderSuffix;
    // Merged into the stored fields, so a 304 carrying only some fields keeps the rest from the
    // earlier 200 and replaces those it repeats.
    HttpResponseHeader stored = HttpResponseHeader::fromText(textOf(files.readText(sidePath, false)));
    stored.merge(headers);
    std::string text = stored.toText();
    files.writeFile(sidePath, text.data(), text.size());
    if (status == 304) {
        // A null utime sets the data file's times to now, which savedTime uses when no positive
        // Tavix-Save-Time is stored.
        utime(path.c_str(), nullptr);
    }
}

bool ResourceCache::keepsCachedCopy(const std::string& path, long status) const {
    // A non-error status never keeps the old copy; the download replaces it.
    if (!isErrorStatus(status)) {
        return false;
    }
    std::string sidePath = path + kHeaderSuffix;
    // A cached copy counts only with both the data file and its side file present.
    if (isRegularFile(path) && isRegularFile(sidePath)) {
        return true;
    }
    // The error body is about to take this place, so its stale side file goes.
    FileSystem::shared().removeFile(sidePath);
    return false;
}

bool ResourceCache::readStoredHeaders(const std::string& url, HttpResponseHeader& out) {
    Result entry;
    // Resolves and memoises through lookupUrl; only an absolute local path to an existing file
    // qualifies, so package entries, which are relative, are excluded.
    if (!lookupUrl(url, &entry) || entry.localPath.empty() || entry.localPath[0] != '/' ||
        !FileSystem::shared().exists(entry.localPath)) {
        return false;
    }
    ByteBuffer text = FileSystem::shared().readText(entry.localPath + kHeaderSuffix, false);
    // A missing side file still succeeds, with no fields.
    out = HttpResponseHeader::fromText(textOf(text));
    return true;
}

std::string ResourceCache::getCachedHeaderJson(const std::string& url) {
    HttpResponseHeader headers;
    // "{}" when the URL has no local file to read headers from.
    return readStoredHeaders(url, headers) ? headers.toJson() : std::string("{}");
}

std::string ResourceCache::getCachedCharset(const std::string& url) {
    HttpResponseHeader headers;
    return readStoredHeaders(url, headers) ? headers.charset() : std::string();
}

}  // namespace tavix
