#pragma once

#include <memory>
#include <string>

namespace tavix {

class DocumentLoader;

// The outcome of one external script's fetch, handed back to the loader that asked for it. The
// loader may be gone by then (the game was stopped); the callback then does nothing.
class ScriptFetchCallback {
public:
    ScriptFetchCallback(DocumentLoader* loader, std::weak_ptr<bool> loaderAlive);
    ScriptFetchCallback(const ScriptFetchCallback&) = delete;
    ScriptFetchCallback& operator=(const ScriptFetchCallback&) = delete;

    void scriptLoaded(const std::string& url, const std::string& path);
    void scriptFailed();
    void scriptTimedOut();

private:
    DocumentLoader* liveLoader();

    DocumentLoader* m_loader;
    std::weak_ptr<bool> m_loaderAlive;
    bool m_answered = false;
};

}  // namespace tavix
