#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavix {

class DomNode;

// The page's async scripts between the start of their fetch and their run: each runs as soon as its
// file has come, in the order the files came, whatever the document order. Main thread only.
class AsyncScriptQueue {
public:
    struct Arrived {
        DomNode* script = nullptr;
        bool loaded = false;
        std::string url;
        // The cached file when loaded; the download-result JSON to report when not.
        std::string pathOrError;
    };

    // `script`'s fetch starts; its outcome comes to arrived() under the ticket returned.
    std::uint64_t add(DomNode* script);
    // Unknown tickets, and a second outcome for one, are ignored.
    void arrived(std::uint64_t ticket, bool loaded, const std::string& url, const std::string& pathOrError);
    // The script whose file came first of those not taken yet; none while every file is still on its way.
    std::optional<Arrived> take();
    // Scripts added and not taken yet, arrived or not.
    size_t unfinished() const { return m_fetching.size() + m_arrived.size(); }

private:
    std::uint64_t m_nextTicket = 1;
    std::unordered_map<std::uint64_t, DomNode*> m_fetching;
    std::deque<Arrived> m_arrived;
};

}  // namespace tavix
