// Writes a bulk of records into IndexedDB in one transaction and reads them back (one getAll, then
// one get each) in tavix-player and in headless Chromium, in rounds that alternate which goes
// first, and prints each side's wall times and the per-round ratios player / Chromium.
//
//   bench_indexeddb [--records N] [--rounds R] [--player PATH]
//
// Both store on the disk (the player in a data folder of the benchmark's own): the times include
// the writes reaching it.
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

constexpr const char* kLine = "idb: ";
constexpr const char* kParts[] = {"put=", "getAll=", "get="};
constexpr int kPartCount = 3;

// The times the page logged, or nothing when it failed.
bool readTimes(const PageResult& result, const char* who, double (&times)[kPartCount]) {
    if (!result.failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", who, result.failure.c_str());
        return false;
    }
    for (const std::string& line : result.console) {
        if (line.rfind(kLine, 0) != 0) {
            continue;
        }
        for (int part = 0; part < kPartCount; ++part) {
            const size_t at = line.find(kParts[part]);
            if (at == std::string::npos) {
                std::fprintf(stderr, "%s: %s\n", who, line.c_str());
                return false;
            }
            times[part] = std::strtod(line.c_str() + at + std::string(kParts[part]).size(), nullptr);
        }
        return true;
    }
    std::fprintf(stderr, "%s logged no times\n", who);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    tavix::bench::PageBenchOptions options;
    options.counts = {{"records", 10000}};
    if (!tavix::bench::parsePageBenchOptions(argc, argv, options, {{"records", 1}})) {
        std::fprintf(stderr, "usage: %s [--records N] [--rounds R] [--player PATH]\n", argv[0]);
        return 2;
    }
    tavix::bench::PageServer server(TAVIX_INDEXEDDB_PAGES_DIR);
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
    const std::string scratch = tavix::bench::makeScratchFolder("tavix-indexeddb-bench");
    const int records = options.counts["records"];

    PageRun run;
    run.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.html?records=" + std::to_string(records);
    run.directory = scratch;
    run.marker = kLine;
    run.timeout = std::chrono::seconds(120 + records / 50);
    run.environment = {{"TAVIX_DATA_HOME", scratch + "/player-data"}};

    std::printf("%d records put in one transaction, then read by one getAll and by one get each; %d rounds\n",
                records, options.rounds);
    std::fflush(stdout);
    enum { kPlayer, kChromium, kSides };
    const char* names[kSides] = {"tavix-player", "chromium"};
    std::vector<double> times[kSides][kPartCount];
    for (int round = 0; round < options.rounds; ++round) {
        for (int side : tavix::bench::roundOrder(kSides, round)) {
            // The player stops at the line; its frames only bound a page that never writes one.
            const PageResult result =
                side == kPlayer ? runInPlayer(player, run, 100000000, false) : runInChromium(chromium, run);
            double measured[kPartCount] = {};
            if (!readTimes(result, names[side], measured)) {
                std::filesystem::remove_all(scratch);
                return 1;
            }
            for (int part = 0; part < kPartCount; ++part) {
                times[side][part].push_back(measured[part]);
            }
        }
    }
    std::filesystem::remove_all(scratch);

    for (int part = 0; part < kPartCount; ++part) {
        const std::string what(kParts[part], std::string(kParts[part]).size() - 1);
        std::printf("%s, ms\n", what.c_str());
        for (int side = 0; side < kSides; ++side) {
            tavix::bench::printSpread(names[side], times[side][part], 1);
        }
        tavix::bench::printSpread("tavix-player / chromium", tavix::bench::ratios(times[kPlayer][part], times[kChromium][part]),
                                  2, "<= 1");
    }
    return 0;
}
