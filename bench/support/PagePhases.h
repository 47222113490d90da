#pragma once

#include <string>
#include <vector>

#include "tools/page-runner/PageRunner.h"

namespace tavix::bench {

// A page that times phases of its own work and logs them on one line, "<prefix>NAME=MS NAME=MS ...",
// holding `required` too when it did all it was asked to.
struct PagePhases {
    std::string prefix;
    std::vector<std::string> names;
    std::string required;
    // The goal of the ratio player / Chromium, printed beside it ("" for none).
    std::string goal;
};

// Shows `run` in `player` and in Chromium `rounds` times, the two taking turns to go first, and
// prints each phase's times on each side and the per-round ratios player / Chromium. The page's
// line is its run's marker. False (with the reason on stderr) when a run failed or logged no line.
bool comparePagePhases(const pagerun::PageRun& run, const std::string& player, int rounds, const PagePhases& phases);

}  // namespace tavix::bench
