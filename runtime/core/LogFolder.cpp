/*
 * Decides, for each logged line, which lines actually go out. It keeps the recent distinct lines
 * with per-period counts; add returns none, one or two lines (an evicted line's count, then the
 * new one).
 */
#include "runtime/core/LogFolder.h"

#include <algorithm>

namespace tavix {

namespace {

std::string withCount(std::string_view text, uint64_t folded) {
    return std::string(text) + " (" + std::to_string(folded) + " more folded)";
}

}  // namespace

std::vector<LogFolder::Line> LogFolder::add(std::string_view tag, std::string_view text, double now) {
    std::vector<Line> out;
    // The sequence numbers order the recent lines, so the least recently seen one can be found for
    // eviction.
    ++m_sequence;
    auto same = std::find_if(m_recent.begin(), m_recent.end(),
                             [&](const Recent& recent) { return recent.tag == tag && recent.text == text; });
    if (same != m_recent.end()) {
        same->lastSeen = m_sequence;
        // With quietSeconds 10 and burst 10, 15 copies within 3 s write 10 and fold 5. A copy at
        // 12 s then writes "text (5 more folded)" and opens a new period.
        if (now - same->periodStart >= m_quietSeconds) {
            out.emplace_back(std::string(tag),
                             same->folded ? withCount(text, same->folded) : std::string(text));
            same->periodStart = now;
            same->written = 1;
            same->folded = 0;
        } else if (same->written < m_burst) {
            ++same->written;
            out.emplace_back(std::string(tag), std::string(text));
        } else {
            ++same->folded;
        }
        return out;
    }
    // When the recent list is full, the least recently seen line is dropped, and its unwritten
    // repeats are reported first.
    if (m_recent.size() >= m_recentLines) {
        auto oldest =
            std::min_element(m_recent.begin(), m_recent.end(),
                             [](const Recent& a, const Recent& b) { return a.lastSeen < b.lastSeen; });
        if (oldest->folded) {
            out.emplace_back(oldest->tag, withCount(oldest->text, oldest->folded));
        }
        m_recent.erase(oldest);
    }
    m_recent.push_back({std::string(tag), std::string(text), now, 1, 0, m_sequence});
    out.emplace_back(std::string(tag), std::string(text));
    return out;
}

}  // namespace tavix
