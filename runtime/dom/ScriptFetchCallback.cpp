#include "runtime/dom/ScriptFetchCallback.h"

#include "runtime/dom/DocumentLoader.h"

namespace tavix {

ScriptFetchCallback::ScriptFetchCallback(DocumentLoader* loader, std::weak_ptr<bool> loaderAlive)
    : m_loader(loader), m_loaderAlive(std::move(loaderAlive)) {}

DocumentLoader* ScriptFetchCallback::liveLoader() {
    if (m_answered || m_loaderAlive.expired()) {
        return nullptr;
    }
    m_answered = true;
    return m_loader;
}

void ScriptFetchCallback::scriptLoaded(const std::string& url, const std::string& path) {
    if (DocumentLoader* loader = liveLoader()) {
        loader->scriptLoaded(url, path);
    }
}

void ScriptFetchCallback::scriptFailed() {
    if (DocumentLoader* loader = liveLoader()) {
        loader->scriptSkipped();
    }
}

void ScriptFetchCallback::scriptTimedOut() {
    if (DocumentLoader* loader = liveLoader()) {
        loader->scriptSkipped();
    }
}

}  // namespace tavix
