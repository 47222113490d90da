/*
 * Implements the script request back ends. Each request builds a RequestInfo from a ScriptRequest,
 * wraps the callback in a ScriptRequestListener and moves both into the current context's Network.
 * readResource instead reads a local file through a ResourceReadTask, either inline or via
 * AsyncTaskSystem; localResourceOf finds that file through the Network's cache. Without a
 * NativeContext or Network, requests return -1 and localResourceOf returns an empty LocalResource.
 */
#include "runtime/services/requests/TavixNativeRequests.h"

#include <cstdint>
#include <memory>

#include "oskit/foundation/AsciiCase.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/NativeContext.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "runtime/services/requests/ResourceReadTask.h"
#include "runtime/services/requests/ScriptRequestListener.h"

namespace tavix::TavixNative {

namespace {

Network* currentNetwork() {
    NativeContext* context = NativeContext::current();
    return context ? context->network() : nullptr;
}

// Any Variant other than a string or a typed array with data leaves info.body untouched, so such a
// request goes out without a body.
void fillBody(RequestInfo& info, const Variant& body) {
    if (body.kind() == VariantString) {
        // Every byte of the text: a body is data, and a NUL in it must not cut it short.
        info.body.copy(body.string(), body.count());
    } else if (body.isTypedArray() && body.data()) {
        // byteLength gives the size in bytes whatever the array's element type.
        info.body.copy(body.data(), body.byteLength());
    }
}

RequestInfo makeRequestInfo(const ScriptRequest& request, bool inMemory) {
    RequestInfo info;
    info.url = request.url;
    info.type = requestTypeFromMethod(request.method);
    // Only httpRequest passes inMemory, and only a GET changes; post, head and put keep their
    // types.
    if (inMemory && info.type == GetToCache) {
        info.type = GetToMemory;
    }
    // The method text is kept only when it is none of the four known names, and it is upper-cased,
    // so "patch" goes out as "PATCH".
    if (info.type == Other) {
        info.method = request.method;
        info.method = oskit::asciiUppered(info.method);
    }
    RequestInfo::setHeadersFromJson(info, request.headersJson);
    info.binary = request.binary;
    info.timeout = request.timeout;
    fillBody(info, request.body);
    return info;
}

// Returns the id Network::request gives. Returns -1 without sending anything when the callback or
// the Network is missing.
std::int32_t startRequest(const ScriptRequest& request, bool inMemory) {
    Network* network = currentNetwork();
    if (!request.callback || !network) {
        return -1;
    }
    return network->request(makeRequestInfo(request, inMemory),
                            std::make_unique<ScriptRequestListener>(request.callback));
}

}  // namespace

std::int32_t requestTypeFromMethod(std::string_view method) {
    struct Entry {
        const char* name;
        std::int32_t type;
    };
    // Matched ignoring ASCII case, so "GET" and "Get" both give GetToCache. The empty text gives
    // Other.
    static constexpr Entry kTypes[] = {{"get", GetToCache}, {"post", Post}, {"head", Head}, {"put", Put}};
    for (const Entry& entry : kTypes) {
        if (oskit::equalsIgnoringAsciiCase(method, entry.name)) {
            return entry.type;
        }
    }
    return Other;
}

// Only url and callback are filled, so the method stays "get", with no headers, no body and the
// default timeout.
std::int32_t loadResource(const std::string& url, CoreObject* callback) {
    ScriptRequest request;
    request.url = url;
    request.callback = callback;
    return loadResourceEx(request);
}

std::int32_t loadResourceEx(const ScriptRequest& request) {
    return startRequest(request, false);
}

// Uses the same guards and RequestInfo as loadResourceEx, but goes through requestSync, so there
// is no task id to hand back.
void loadResourceSync(const ScriptRequest& request) {
    Network* network = currentNetwork();
    if (!request.callback || !network) {
        return;
    }
    network->requestSync(makeRequestInfo(request, false),
                         std::make_unique<ScriptRequestListener>(request.callback));
}

std::int32_t httpRequest(const ScriptRequest& request) {
    return startRequest(request, true);
}

void abortNetworkTask(std::int32_t id) {
    Network* network = currentNetwork();
    // The -1 that a failed start returns is ignored here, as is any call made without a Network.
    if (id >= 0 && network) {
        network->abort(id);
    }
}

void readResource(const std::string& url, CoreObject* callback, std::int32_t mode, bool async) {
    if (!callback) {
        return;
    }
    LocalResource local = localResourceOf(url);
    Network* network = currentNetwork();
    // Without a Network the task is given UINT64_MAX instead of maxMemoryBody().
    auto task = std::make_shared<ResourceReadTask>(callback, std::move(local.path), mode, std::move(local.charset),
                                                   network ? network->maxMemoryBody() : UINT64_MAX);
    if (!async) {
        // A synchronous read runs the same two steps the async path uses, in the same order, on
        // the calling thread.
        task->read();
        task->deliver();
        return;
    }
    // deliver() drops the script reference on the main thread, so whichever thread lets go of the
    // task last frees only native data.
    AsyncTaskSystem::post([task] { task->read(); }, nullptr, [task](void*) { task->deliver(); });
}

LocalResource localResourceOf(const std::string& url) {
    LocalResource local;
    Network* network = currentNetwork();
    if (!network) {
        return local;
    }
    RequestCache& cache = network->cache();
    // The URL is resolved whichever cache type this is, because an empty resolvedUrl decides the
    // path fallback below.
    local.resolvedUrl = cache.resolveUrl(url);
    if (auto* resourceCache = dynamic_cast<ResourceRequestCache*>(&cache)) {
        ResourceCache::Result found;
        // The resource cache is looked up with the URL as given, and the plain cache with the
        // resolved URL.
        resourceCache->resources().lookupUrl(url, &found);
        local.path = found.localPath;
        local.charset = resourceCache->resources().getCachedCharset(url);
        local.answersLocally = found.code != ResourceCache::Miss;
    } else {
        CacheLookup found;
        cache.lookup(local.resolvedUrl, found);
        local.path = found.localPath;
        // A stored redirect counts like a miss, so it does not count as a local answer.
        local.answersLocally = found.code != LookupMiss && found.code != LookupStoredRedirect;
    }
    // A URL without a scheme and no page to resolve it against (a mini game) names a path: package
    // entries first, then the bundle.
    if (local.path.empty() && local.resolvedUrl.empty()) {
        local.path = url;
    }
    return local;
}

}  // namespace tavix::TavixNative
