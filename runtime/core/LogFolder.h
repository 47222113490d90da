#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// Folds repeated log lines, the way a console groups repeated messages and a kernel log limits
// their rate: of a line equal (tag and text) to one of the last few distinct lines, at most `burst`
// are written in `quietSeconds`; the rest are only counted. The first time the line comes after
// that, it is written with the count of the repeats folded, and a line that drops out of the
// recent ones with repeats unwritten leaves a line with their count. So an error thrown every
// frame (several lines each time, in turn) writes a few lines per period instead of sixty a second.
// Not thread-safe: the logger serializes it.
class LogFolder {
public:
    using Line = std::pair<std::string, std::string>;  // tag, text

    explicit LogFolder(double quietSeconds = 10, uint64_t burst = 10, size_t recentLines = 16)
        : m_quietSeconds(quietSeconds), m_burst(burst), m_recentLines(recentLines) {}

    // The lines to write for a line logged at `now` (seconds on any steady clock): none while it
    // is folded.
    std::vector<Line> add(std::string_view tag, std::string_view text, double now);

private:
    struct Recent {
        std::string tag;
        std::string text;
        double periodStart = 0;
        uint64_t written = 0;  // in this period
        uint64_t folded = 0;
        uint64_t lastSeen = 0;
    };

    double m_quietSeconds;
    uint64_t m_burst;
    size_t m_recentLines;
    std::vector<Recent> m_recent;
    uint64_t m_sequence = 0;
};

}  // namespace tavix
