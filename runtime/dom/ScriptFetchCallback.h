#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tavix {

class DocumentLoader;

// The outcome of one external script's fetch, handed back to the loader that asked for it. The
// loader may be gone by then (the game was stopped); the callback then does nothing. A failure
// carries its download-result JSON, which the loader reports when the script's turn comes.
class ScriptFetchCallback {
public:
    // `preloadId` names an early download of the page's scripts; 0 is the one the walk waits for.
    ScriptFetchCallback(DocumentLoader* loader, std::weak_ptr<bool> loaderAlive, std::uint64_t preloadId = 0);
    ScriptFetchCallback(const ScriptFetchCallback&) = delete;
    ScriptFetchCallback& operator=(const ScriptFetchCallback&) = delete;

    void scriptLoaded(const std::string& url, const std::string& path);
    void scriptFailed(const std::string& json);
    void scriptTimedOut(const std::string& json);

private:
    DocumentLoader* liveLoader();

    DocumentLoader* m_loader;
    std::weak_ptr<bool> m_loaderAlive;
    std::uint64_t m_preloadId;
    bool m_answered = false;
};

}  // namespace tavix
