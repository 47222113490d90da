#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavix {

class DomNode;

// Starts the downloads of a page's external scripts early, a few at a time per host, so that they
// arrive while earlier scripts still download or run; the loader still runs them in document order
// and takes each outcome when its turn comes. Only what the parsed page names is fetched early;
// scripts written or inserted later go the ordinary way. Main thread only.
class ScriptPreloader {
public:
    // Downloads at once from one host, as browsers allow: a page naming thousands of scripts queues
    // them, and a slow host holds back only its own files.
    static constexpr size_t kMaxFetchesPerHost = 6;
    // And from all hosts together: a page naming scripts on thousands of hosts still holds a
    // bounded number of connections and files open.
    static constexpr size_t kMaxFetches = 64;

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

    // What the limit counts downloads by, as a browser's connection pools do: scheme, host and port
    // ("http://127.0.0.1:8080"); user information, letter case and a scheme's default port make no
    // other host. URLs without a host (local files) share one.
    static std::string hostOf(std::string_view url);

    // Queues the download of `script`'s file; the first kMaxFetchesPerHost of each host start at
    // once, kMaxFetches at most in all.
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

private:
    struct Entry {
        Outcome outcome;
        std::string host;
        bool started = false;
    };
    struct Host {
        size_t running = 0;
        // Not started yet, in document order; ids whose entry went are skipped.
        std::deque<std::uint64_t> waiting;
        // In m_starved: it has room but all hosts together have not.
        bool starved = false;
    };

    std::uint64_t queue(const std::string& url);
    void pump(const std::string& host);

    Fetch m_fetch;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, Entry> m_entries;
    std::unordered_map<const DomNode*, std::uint64_t> m_byScript;
    std::unordered_map<std::string, Host> m_hosts;
    // Hosts whose queues may move, while pump() runs.
    std::deque<std::string> m_toPump;
    // Hosts held back by kMaxFetches, in the order they were; they go first when a download ends.
    std::deque<std::string> m_starved;
    size_t m_running = 0;
    bool m_pumping = false;
};

}  // namespace tavix
