#include "runtime/dom/ScriptPreloader.h"

#include "runtime/core/Url.h"

namespace tavix {

namespace {

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

std::string ScriptPreloader::hostOf(std::string_view url) {
    const Url parsed = Url::fromString(url);
    if (!parsed.scheme() || !parsed.host() || parsed.host()->empty()) {
        return {};
    }
    const std::string scheme = lowered(*parsed.scheme());
    std::string host = *parsed.host();
    if (const size_t at = host.rfind('@'); at != std::string::npos) {
        host.erase(0, at + 1);
    }
    host = lowered(std::move(host));
    // The port follows the last ':' outside an IPv6 address's brackets.
    const size_t colon = host.rfind(':');
    const size_t bracket = host.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || (scheme == "http" && port == "80") || (scheme == "https" && port == "443")) {
            host.erase(colon);
        }
    }
    return scheme + "://" + host;
}

std::uint64_t ScriptPreloader::queue(const std::string& url) {
    const std::uint64_t id = m_nextId++;
    Entry& entry = m_entries[id];
    entry.outcome.url = url;
    entry.host = hostOf(url);
    m_hosts[entry.host].waiting.push_back(id);
    const std::string host = entry.host;
    pump(host);
    return id;
}

void ScriptPreloader::add(const DomNode* script, const std::string& url) {
    const std::uint64_t id = m_nextId;
    m_byScript[script] = id;
    queue(url);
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
    const bool started = entry->second.started;
    if (started && entry->second.outcome.url == url) {
        return id;
    }
    // Not started yet (the walk got ahead of its host's queue) or its src was changed: it goes the
    // ordinary way, and an early download of the old URL is dropped once it is answered.
    if (!started || entry->second.outcome.done) {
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
            if (entry->second.outcome.url == url) {
                return id;
            }
            // Its src was changed: as in claim, an answered or unstarted download of the old URL goes.
            if (!entry->second.started || entry->second.outcome.done) {
                m_entries.erase(entry);
            }
        }
    }
    return queue(url);
}

const ScriptPreloader::Outcome* ScriptPreloader::outcome(std::uint64_t id) const {
    auto entry = m_entries.find(id);
    return entry != m_entries.end() && entry->second.outcome.done ? &entry->second.outcome : nullptr;
}

void ScriptPreloader::release(std::uint64_t id) {
    m_entries.erase(id);
}

void ScriptPreloader::finished(std::uint64_t id, bool loaded, const std::string& url,
                               const std::string& pathOrError) {
    auto found = m_entries.find(id);
    if (found == m_entries.end() || !found->second.started || found->second.outcome.done) {
        return;
    }
    Entry& entry = found->second;
    entry.outcome.done = true;
    entry.outcome.loaded = loaded;
    entry.outcome.pathOrError = pathOrError;
    if (!url.empty()) {
        entry.outcome.url = url;
    }
    const std::string host = entry.host;
    --m_hosts[host].running;
    --m_running;
    pump(host);
}

void ScriptPreloader::pump(const std::string& host) {
    m_toPump.push_back(host);
    // A download answered at once, or a script queued by what its answer set off, comes back in
    // here: the outer loop goes on with its host.
    if (m_pumping) {
        return;
    }
    m_pumping = true;
    while (!m_toPump.empty() || (m_running < kMaxFetches && !m_starved.empty())) {
        std::string name;
        if (!m_toPump.empty()) {
            name = std::move(m_toPump.front());
            m_toPump.pop_front();
        } else {
            name = std::move(m_starved.front());
            m_starved.pop_front();
            m_hosts[name].starved = false;
        }
        // Host records are never erased, and an unordered_map's elements stay put as it grows.
        Host& state = m_hosts[name];
        while (state.running < kMaxFetchesPerHost && !state.waiting.empty()) {
            const std::uint64_t id = state.waiting.front();
            auto entry = m_entries.find(id);
            if (entry == m_entries.end() || entry->second.started) {
                state.waiting.pop_front();
                continue;
            }
            if (m_running >= kMaxFetches) {
                if (!state.starved) {
                    state.starved = true;
                    m_starved.push_back(name);
                }
                break;
            }
            state.waiting.pop_front();
            entry->second.started = true;
            ++state.running;
            ++m_running;
            const std::string url = entry->second.outcome.url;
            m_fetch(id, url);
        }
    }
    m_pumping = false;
}

}  // namespace tavix
