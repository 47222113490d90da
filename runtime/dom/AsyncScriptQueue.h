#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavix {

class DomNode;

// The page's async scripts between the start of their download and their run: each runs as soon as
// its file has come, in the order the files came, whatever the document order. Main thread only.
class AsyncScriptQueue {
public:
    struct Arrived {
        DomNode* script = nullptr;
        bool loaded = false;
        std::string url;
        // The cached file when loaded; the download-result JSON to report when not.
        std::string pathOrError;
    };

    // `script` waits for the download `download` (an id of the loader's downloads).
    void add(std::uint64_t download, DomNode* script);
    bool waitsFor(std::uint64_t download) const { return m_downloading.count(download) != 0; }
    // The outcome of a download; one no script waits for is ignored.
    void arrived(std::uint64_t download, bool loaded, const std::string& url, const std::string& pathOrError);
    // The script whose file came first of those not taken yet; none while every file is still on its way.
    std::optional<Arrived> take();
    // Scripts added and not taken yet, arrived or not.
    size_t unfinished() const { return m_downloading.size() + m_arrived.size(); }

private:
    std::unordered_map<std::uint64_t, DomNode*> m_downloading;
    std::deque<Arrived> m_arrived;
};

}  // namespace tavix
