#include "bench/support/PagePhases.h"

#include <cstdio>
#include <cstdlib>

#include "bench/support/Rounds.h"

namespace tavix::bench {

namespace {

using namespace tavix::pagerun;

// The phase times of the page's line, in the order of `phases.names`; empty (with the reason
// printed) when there is none, it lacks a phase or the required text.
std::vector<double> phaseTimes(const PageResult& result, const char* who, const PagePhases& phases) {
    if (!result.failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", who, result.failure.c_str());
        return {};
    }
    for (const std::string& line : result.console) {
        if (line.rfind(phases.prefix, 0) != 0) {
            continue;
        }
        // Each field starts after a space, so that "get" is not found inside "forget=".
        const std::string fields = " " + line.substr(phases.prefix.size());
        std::vector<double> times;
        for (const std::string& name : phases.names) {
            const size_t at = fields.find(" " + name + "=");
            if (at == std::string::npos || line.find(phases.required) == std::string::npos) {
                std::fprintf(stderr, "%s: %s\n", who, line.c_str());
                return {};
            }
            times.push_back(std::strtod(fields.c_str() + at + name.size() + 2, nullptr));
        }
        return times;
    }
    std::fprintf(stderr, "%s logged no times\n", who);
    return {};
}

}  // namespace

bool comparePagePhases(const PageRun& run, const std::string& player, int rounds, const PagePhases& phases) {
    const std::string chromium = findChromium();
    if (chromium.empty()) {
        std::fprintf(stderr, "chromium is not installed\n");
        return false;
    }
    enum { kPlayer, kChromium, kSides };
    const char* names[kSides] = {"tavix-player", "chromium"};
    const size_t count = phases.names.size();
    std::vector<std::vector<double>> times[kSides];
    times[kPlayer].resize(count);
    times[kChromium].resize(count);
    for (int round = 0; round < rounds; ++round) {
        for (int side : roundOrder(kSides, round)) {
            // The player stops at the line; its frames only bound a page that never writes one.
            const PageResult result =
                side == kPlayer ? runInPlayer(player, run, 100000000, false) : runInChromium(chromium, run);
            const std::vector<double> measured = phaseTimes(result, names[side], phases);
            if (measured.size() != count) {
                return false;
            }
            for (size_t phase = 0; phase < count; ++phase) {
                times[side][phase].push_back(measured[phase]);
            }
        }
    }
    for (size_t phase = 0; phase < count; ++phase) {
        std::printf("%s, ms\n", phases.names[phase].c_str());
        for (int side = 0; side < kSides; ++side) {
            printSpread(names[side], times[side][phase], 1);
        }
        printSpread("tavix-player / chromium", ratios(times[kPlayer][phase], times[kChromium][phase]), 2,
                    phases.goal);
    }
    return true;
}

}  // namespace tavix::bench
