/*
 * Forwards one fetch's outcome to its loader, at most once and only while the loader's liveness
 * token lives.
 */
#include "runtime/dom/ScriptFetchCallback.h"

#include "runtime/dom/DocumentLoader.h"

namespace tavix {

ScriptFetchCallback::ScriptFetchCallback(DocumentLoader* loader, std::weak_ptr<bool> loaderAlive,
                                         std::uint64_t preloadId)
    : m_loader(loader), m_loaderAlive(std::move(loaderAlive)), m_preloadId(preloadId) {}

DocumentLoader* ScriptFetchCallback::liveLoader() {
    // The first call claims the answer; any later outcome, or any outcome after the loader's token
    // has expired, is dropped.
    if (m_answered || m_loaderAlive.expired()) {
        return nullptr;
    }
    m_answered = true;
    return m_loader;
}

void ScriptFetchCallback::scriptLoaded(const std::string& url, const std::string& path) {
    if (DocumentLoader* loader = liveLoader()) {
        loader->scriptFetched(m_preloadId, true, url, path);
    }
}

void ScriptFetchCallback::scriptFailed(const std::string& json) {
    if (DocumentLoader* loader = liveLoader()) {
        // A failure sends no URL and carries the error JSON where a success carries the file path.
        loader->scriptFetched(m_preloadId, false, {}, json);
    }
}

void ScriptFetchCallback::scriptTimedOut(const std::string& json) {
    // A time-out takes the same path as any other failure.
    scriptFailed(json);
}

}  // namespace tavix
