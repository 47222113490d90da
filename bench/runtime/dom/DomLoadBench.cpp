// Loads pages of 1,000, 10,000 and 100,000 sibling elements (with a script every tenth of the way
// and one at the end) through the document loader — parse, tree, and the walk that runs every
// script — and parses the same text with gumbo alone. Runs alternate which goes first; it prints
// min/median/max of the loader's wall and CPU time and of the ratio to gumbo alone, which stays flat
// when the loader's work is linear in the page. The loader runs on this thread only, so its CPU
// time is what a load costs when the machine is shared.
#include <gumbo.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/Rounds.h"
#include "runtime/dom/DocumentLoader.h"
#include "runtime/dom/DomParserHost.h"
#include "runtime/dom/ScriptFetchCallback.h"

namespace {

constexpr int kRuns = 7;

// Runs no script, only counts them: the loader's own work is what is measured.
class CountingHost : public tavix::DomParserHost {
public:
    void fetchScript(const std::string&, std::unique_ptr<tavix::ScriptFetchCallback>) override {}
    void runScriptFile(const std::string&, const std::string&) override {}
    void runScriptText(const std::string&, const std::string&, int) override { ++scripts; }
    void htmlLoaded(bool) override { loaded = true; }

    int scripts = 0;
    bool loaded = false;
};

std::string pageOf(int siblings) {
    std::string page = "<!DOCTYPE html><html><body>";
    for (int i = 0; i < siblings; ++i) {
        page += i % (siblings / 10) == 0 ? "<script>step()</script>" : "<div class=item>x</div>";
    }
    page += "<script>done()</script></body></html>";
    return page;
}

struct Took {
    double wall = 0;
    double cpu = 0;
};

Took timeOf(auto work) {
    const double cpuStart = tavix::bench::threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            tavix::bench::threadCpuSeconds() - cpuStart};
}

Took loaderTime(const std::string& page) {
    CountingHost host;
    return timeOf([&] {
        tavix::DocumentLoader loader(&host);
        loader.start("http://bench.local/page.html", page);
        if (!host.loaded || host.scripts != 11) {
            std::fprintf(stderr, "bench_dom_load: the page did not load whole (%d scripts)\n", host.scripts);
        }
    });
}

Took gumboTime(const std::string& page) {
    return timeOf([&] {
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;
        GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
        gumbo_destroy_output(&options, output);
    });
}

}  // namespace

int main() {
    for (int siblings : {1000, 10000, 100000}) {
        const std::string page = pageOf(siblings);
        std::vector<double> loader;
        std::vector<double> loaderCpu;
        std::vector<double> gumbo;
        std::vector<double> gumboCpu;
        for (int round = 0; round < kRuns; ++round) {
            for (int side : tavix::bench::roundOrder(2, round)) {
                const Took took = side == 0 ? loaderTime(page) : gumboTime(page);
                (side == 0 ? loader : gumbo).push_back(took.wall * 1000);
                (side == 0 ? loaderCpu : gumboCpu).push_back(took.cpu * 1000);
            }
        }
        const std::string size = std::to_string(siblings) + " siblings";
        const std::string goal = siblings == 100000 ? "loader under 1000 ms" : "";
        tavix::bench::printSpread(size + ", loader ms", loader, 2, goal);
        tavix::bench::printSpread(size + ", loader CPU ms", loaderCpu, 2, goal);
        tavix::bench::printSpread(size + ", gumbo alone ms", gumbo);
        tavix::bench::printSpread(size + ", gumbo alone CPU ms", gumboCpu);
        tavix::bench::printSpread(size + ", loader / gumbo", tavix::bench::ratios(loader, gumbo));
        tavix::bench::printSpread(size + ", loader / gumbo CPU", tavix::bench::ratios(loaderCpu, gumboCpu));
    }
    return 0;
}
