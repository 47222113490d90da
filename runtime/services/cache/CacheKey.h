#pragma once

#include "runtime/core/Url.h"

#include <string>
#include <string_view>

namespace tavix {

// Where a URL lives in the download cache, relative to the work directory: scheme "/" host "/"
// path, with the bytes a file name cannot carry escaped, "#index" for a directory, and the query
// after "#/" (its MD5 when it is 32 bytes or longer).
//
// An escaped byte is '#', '0' and its low hex digit for the one byte per digit that real URLs
// use (' ', '"', ':', '|', '.', '/'); every other escaped byte is "#x" and both hex digits, so no
// two URLs share a cache file.
struct CacheKey {
    std::string full;
    std::string noQuery;

    static CacheKey fromUrl(const Url& url);
};

// Mode 1 for scheme, host and query; mode 2 for the path.
std::string escapeCacheKeyPart(std::string_view text, int mode);

}  // namespace tavix
