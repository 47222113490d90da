// Fills localStorage with N keys (10,000 unless told) and walks them by key(i) up to length, then
// reads each by getItem, in tavix-player and in headless Chromium on one page, in rounds that
// alternate which goes first. Prints each side's times and the per-round ratios player / Chromium.
//
//   bench_webstorage_keys [--keys N] [--rounds R] [--player PATH]
//
// --player names another build's tavix-player (an unchanged one, for a before and after).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/PageBench.h"
#include "bench/support/Rounds.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr const char* kPrefix = "ls: ";
// What the page times, as it names them on its line.
constexpr const char* kPhases[] = {"fill", "walk", "read"};
constexpr int kPhaseCount = 3;

// The phase times of the page's line; false (with the reason printed) when there is none or the
// walk did not find every key.
bool phaseTimes(const PageResult& result, const char* who, int keys, double (&times)[kPhaseCount]) {
    if (!result.failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", who, result.failure.c_str());
        return false;
    }
    for (const std::string& line : result.console) {
        if (line.rfind(kPrefix, 0) != 0) {
            continue;
        }
        if (line.find(" keys=" + std::to_string(keys)) == std::string::npos) {
            std::fprintf(stderr, "%s: %s\n", who, line.c_str());
            return false;
        }
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            const std::string name = std::string(kPhases[phase]) + "=";
            const size_t at = line.find(name);
            if (at == std::string::npos) {
                std::fprintf(stderr, "%s: %s\n", who, line.c_str());
                return false;
            }
            times[phase] = std::strtod(line.c_str() + at + name.size(), nullptr);
        }
        return true;
    }
    std::fprintf(stderr, "%s logged no times\n", who);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"keys", 10000}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"keys", 1}})) {
        std::fprintf(stderr, "usage: %s [--keys N] [--rounds R] [--player PATH]\n", argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_WEBSTORAGE_PAGES_DIR);
    if (server.port() <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string chromium = findChromium();
    if (chromium.empty()) {
        std::fprintf(stderr, "chromium is not installed\n");
        return 1;
    }
    const std::string player = options.player.empty() ? TAVIX_PLAYER_BINARY : options.player;
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-webstorage-bench");
    const int keys = options.counts["keys"];

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.html?keys=" + std::to_string(keys);
    run.directory = scratch;
    run.marker = kPrefix;
    // A walk that reads the whole list on every call takes minutes at 10,000 keys.
    run.timeout = std::chrono::seconds(120 + keys / 20);
    run.environment = {{"TAVIX_DATA_HOME", scratch + "/player-data"}};

    std::printf("localStorage of %d keys: filled by setItem, walked by key(i) up to length, read by getItem; "
                "%d rounds\n",
                keys, options.rounds);
    std::fflush(stdout);
    enum { kPlayer, kChromium, kSides };
    const char* names[kSides] = {"tavix-player", "chromium"};
    std::vector<double> times[kSides][kPhaseCount];
    for (int round = 0; round < options.rounds; ++round) {
        for (int side : tavix::bench::roundOrder(kSides, round)) {
            // The player stops at the line; its frames only bound a page that never writes one.
            const PageResult result =
                side == kPlayer ? runInPlayer(player, run, 100000000, false) : runInChromium(chromium, run);
            double measured[kPhaseCount] = {};
            if (!phaseTimes(result, names[side], keys, measured)) {
                std::filesystem::remove_all(scratch);
                return 1;
            }
            for (int phase = 0; phase < kPhaseCount; ++phase) {
                times[side][phase].push_back(measured[phase]);
            }
        }
    }
    std::filesystem::remove_all(scratch);

    for (int phase = 0; phase < kPhaseCount; ++phase) {
        std::printf("%s, ms\n", kPhases[phase]);
        for (int side = 0; side < kSides; ++side) {
            tavix::bench::printSpread(names[side], times[side][phase], 1);
        }
        tavix::bench::printSpread("tavix-player / chromium",
                                  tavix::bench::ratios(times[kPlayer][phase], times[kChromium][phase]), 2);
    }
    return 0;
}
