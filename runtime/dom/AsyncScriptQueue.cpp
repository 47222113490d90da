#include "runtime/dom/AsyncScriptQueue.h"

#include <utility>

namespace tavix {

std::uint64_t AsyncScriptQueue::add(DomNode* script) {
    const std::uint64_t ticket = m_nextTicket++;
    m_fetching.emplace(ticket, script);
    return ticket;
}

void AsyncScriptQueue::arrived(std::uint64_t ticket, bool loaded, const std::string& url,
                               const std::string& pathOrError) {
    auto found = m_fetching.find(ticket);
    if (found == m_fetching.end()) {
        return;
    }
    m_arrived.push_back({found->second, loaded, url, pathOrError});
    m_fetching.erase(found);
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
