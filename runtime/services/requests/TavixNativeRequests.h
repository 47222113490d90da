#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/CoreObject.h"
#include "runtime/core/Variant.h"

namespace tavix::TavixNative {

// Script resource request back ends of `tavix_native`. They use the network manager of the current
// native context; without one nothing starts and the ids are -1.

// "get" 0, "post" 4, "head" 3, "put" 6 (any case); any other text 7.
std::int32_t requestTypeFromMethod(std::string_view method);

// The arguments the script request functions share.
struct ScriptRequest {
    std::string url;
    std::string method = "get";
    std::string headersJson;
    // A string is sent whole (also past a NUL); typed arrays and ArrayBuffers as all their bytes;
    // anything else sends no body.
    Variant body;
    bool binary = false;
    // Null means no request at all.
    CoreObject* callback = nullptr;
    // Milliseconds; 0 takes Network's default.
    std::uint32_t timeout = 0;
};

// A GET into the download cache.
std::int32_t loadResource(const std::string& url, CoreObject* callback);
// The task id; -1 without a callback or when Network answered from local data.
std::int32_t loadResourceEx(const ScriptRequest& request);
// The callback has heard its final event when this returns.
void loadResourceSync(const ScriptRequest& request);
// As loadResourceEx, but a GET is answered in memory rather than through the download cache.
std::int32_t httpRequest(const ScriptRequest& request);
// Negative ids do nothing.
void abortNetworkTask(std::int32_t id);
// Mode 1 gives an ArrayBuffer, others text; a synchronous read has called back when this returns.
void readResource(const std::string& url, CoreObject* callback, std::int32_t mode, bool async);

// Where the current context's download cache keeps a URL (a file, a package entry or the cache
// path a download would take) and the charset recorded for it; empty without a network. A URL
// that has no scheme and cannot be resolved (no start page) is taken as a path.
struct LocalResource {
    std::string path;
    std::string charset;
    // The URL resolved against the start page ("" when it has no scheme).
    std::string resolvedUrl;
    // The cache answers without asking the server: a fresh copy, a preloaded file, a package
    // entry or a bundle asset.
    bool answersLocally = false;
};
LocalResource localResourceOf(const std::string& url);

}  // namespace tavix::TavixNative
