#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace tavix {

class DomNode;

// Starts the downloads of a page's external scripts early, a few at a time, so that they arrive
// while earlier scripts still download or run; the loader still runs them in document order and
// takes each outcome when its turn comes. Only what the parsed page names is fetched early; scripts
// written or inserted later go the ordinary way. Main thread only.
class ScriptPreloader {
public:
    // Downloads at once, as browsers allow per host: a page naming thousands of scripts queues them.
    static constexpr size_t kMaxFetches = 6;

    struct Outcome {
        bool done = false;
        bool loaded = false;
        std::string url;
        // The cached file when loaded; the download-result JSON to report when not.
        std::string pathOrError;
    };
    // Starts one download; its outcome comes back through finished(id, ...), now or later.
    using Fetch = std::function<void(std::uint64_t id, const std::string& url)>;

    explicit ScriptPreloader(Fetch fetch) : m_fetch(std::move(fetch)) {}

    // Queues the download of `script`'s file; the first kMaxFetches start at once.
    void add(const DomNode* script, const std::string& url);
    // The walk reached `script`, whose file is `url` now: the download to wait for, or 0 when the
    // script was not fetched early under that URL (it was changed, or its turn has not come yet)
    // and must be fetched as usual.
    std::uint64_t claim(const DomNode* script, const std::string& url);
    // The download to wait for `script`'s file at `url`, as claim() but never 0: one not started yet
    // stays in the queue, and a script the queue lacks (or had under another URL) joins its end.
    std::uint64_t follow(const DomNode* script, const std::string& url);
    // The outcome of a claimed or followed download; null while it is queued or runs.
    const Outcome* outcome(std::uint64_t id) const;
    // Forgets a claimed download once its outcome was used.
    void release(std::uint64_t id);
    void finished(std::uint64_t id, bool loaded, const std::string& url, const std::string& pathOrError);

    size_t running() const { return m_running; }

private:
    void pump();

    Fetch m_fetch;
    std::uint64_t m_nextId = 1;
    // Downloads in document order; those below m_nextToStart have started.
    std::map<std::uint64_t, Outcome> m_entries;
    std::unordered_map<const DomNode*, std::uint64_t> m_byScript;
    std::uint64_t m_nextToStart = 1;
    size_t m_running = 0;
    bool m_pumping = false;
};

}  // namespace tavix
