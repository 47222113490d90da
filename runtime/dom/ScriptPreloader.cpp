#include "runtime/dom/ScriptPreloader.h"

namespace tavix {

void ScriptPreloader::add(const DomNode* script, const std::string& url) {
    const std::uint64_t id = m_nextId++;
    m_entries[id].url = url;
    m_byScript[script] = id;
    pump();
}

std::uint64_t ScriptPreloader::claim(const DomNode* script, const std::string& url) {
    auto found = m_byScript.find(script);
    if (found == m_byScript.end()) {
        return 0;
    }
    const std::uint64_t id = found->second;
    m_byScript.erase(found);
    auto entry = m_entries.find(id);
    if (entry == m_entries.end()) {
        return 0;
    }
    const bool started = id < m_nextToStart;
    if (started && entry->second.url == url) {
        return id;
    }
    // Not started yet (the walk got ahead of the queue) or its src was changed: it goes the
    // ordinary way, and an early download of the old URL is dropped once it is answered.
    if (!started || entry->second.done) {
        m_entries.erase(entry);
    }
    return 0;
}

std::uint64_t ScriptPreloader::follow(const DomNode* script, const std::string& url) {
    auto found = m_byScript.find(script);
    if (found != m_byScript.end()) {
        const std::uint64_t id = found->second;
        m_byScript.erase(found);
        auto entry = m_entries.find(id);
        if (entry != m_entries.end()) {
            if (entry->second.url == url) {
                return id;
            }
            // Its src was changed: as in claim, an answered or unstarted download of the old URL goes.
            if (id >= m_nextToStart || entry->second.done) {
                m_entries.erase(entry);
            }
        }
    }
    const std::uint64_t id = m_nextId++;
    m_entries[id].url = url;
    pump();
    return id;
}

const ScriptPreloader::Outcome* ScriptPreloader::outcome(std::uint64_t id) const {
    auto entry = m_entries.find(id);
    return entry != m_entries.end() && entry->second.done ? &entry->second : nullptr;
}

void ScriptPreloader::release(std::uint64_t id) {
    m_entries.erase(id);
}

void ScriptPreloader::finished(std::uint64_t id, bool loaded, const std::string& url,
                               const std::string& pathOrError) {
    auto entry = m_entries.find(id);
    if (entry == m_entries.end() || id >= m_nextToStart || entry->second.done) {
        return;
    }
    entry->second.done = true;
    entry->second.loaded = loaded;
    entry->second.pathOrError = pathOrError;
    if (!url.empty()) {
        entry->second.url = url;
    }
    --m_running;
    pump();
}

void ScriptPreloader::pump() {
    // A download answered at once calls back in here; the outer loop goes on with it.
    if (m_pumping) {
        return;
    }
    m_pumping = true;
    while (m_running < kMaxFetches) {
        auto next = m_entries.lower_bound(m_nextToStart);
        if (next == m_entries.end()) {
            break;
        }
        m_nextToStart = next->first + 1;
        ++m_running;
        const std::string url = next->second.url;
        m_fetch(next->first, url);
    }
    m_pumping = false;
}

}  // namespace tavix
