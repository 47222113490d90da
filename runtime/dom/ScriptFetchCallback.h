#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tavix {

class DocumentLoader;

// Which of the loader's fetches an outcome answers: the script the walk waits for, an early
// download of the parsed page's scripts, or an async script's file.
struct ScriptFetchTicket {
    enum class Kind { Walk, Early, Async };
    Kind kind = Kind::Walk;
    std::uint64_t id = 0;
};

// The outcome of one external script's fetch, handed back to the loader that asked for it. The
// loader may be gone by then (the game was stopped); the callback then does nothing. A failure
// carries its download-result JSON, which the loader reports when the script's turn comes.
class ScriptFetchCallback {
public:
    ScriptFetchCallback(DocumentLoader* loader, std::weak_ptr<bool> loaderAlive,
                        ScriptFetchTicket ticket = {});
    ScriptFetchCallback(const ScriptFetchCallback&) = delete;
    ScriptFetchCallback& operator=(const ScriptFetchCallback&) = delete;

    void scriptLoaded(const std::string& url, const std::string& path);
    void scriptFailed(const std::string& json);
    void scriptTimedOut(const std::string& json);

private:
    DocumentLoader* liveLoader();

    DocumentLoader* m_loader;
    std::weak_ptr<bool> m_loaderAlive;
    ScriptFetchTicket m_ticket;
    bool m_answered = false;
};

}  // namespace tavix
