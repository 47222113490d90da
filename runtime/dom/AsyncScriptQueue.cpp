/*
 * Queues async scripts by download id: add files a script under its download, arrived moves it
 * with its outcome to a first-in, first-out list, and take hands the scripts out in arrival order.
 */
#include "runtime/dom/AsyncScriptQueue.h"

#include <utility>

namespace tavix {

void AsyncScriptQueue::add(std::uint64_t download, DomNode* script) {
    // emplace leaves an id already present untouched, so a second add for it keeps the first
    // script.
    m_downloading.emplace(download, script);
}

void AsyncScriptQueue::arrived(std::uint64_t download, bool loaded, const std::string& url,
                               const std::string& pathOrError) {
    auto found = m_downloading.find(download);
    if (found == m_downloading.end()) {
        return;
    }
    m_arrived.push_back({found->second, loaded, url, pathOrError});
    // Erased once queued, so a repeated outcome for the same download is ignored.
    m_downloading.erase(found);
}

std::optional<AsyncScriptQueue::Arrived> AsyncScriptQueue::take() {
    if (m_arrived.empty()) {
        return std::nullopt;
    }
    Arrived next = std::move(m_arrived.front());
    m_arrived.pop_front();
    return next;
}

}  // namespace tavix
