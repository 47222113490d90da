// Loads pages of 1,000, 10,000 and 100,000 sibling elements (with a script every tenth of the way
// and one at the end) through the document loader — parse, tree, and the walk that runs every
// script — and parses the same text with gumbo alone. Runs alternate which goes first; it prints
// the loader's median time and min/median/max of the ratio to gumbo alone, which stays flat when
// the loader's work is linear in the page.
#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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
    void htmlLoaded() override { loaded = true; }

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

double secondsOf(auto work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double loaderSeconds(const std::string& page) {
    CountingHost host;
    return secondsOf([&] {
        tavix::DocumentLoader loader(&host);
        loader.start("http://bench.local/page.html", page);
        if (!host.loaded || host.scripts != 11) {
            std::fprintf(stderr, "bench_dom_load: the page did not load whole (%d scripts)\n", host.scripts);
        }
    });
}

double gumboSeconds(const std::string& page) {
    return secondsOf([&] {
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;
        GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
        gumbo_destroy_output(&options, output);
    });
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    std::printf("%9s  %12s  %12s  %s\n", "siblings", "loader ms", "gumbo ms", "loader/gumbo min/median/max");
    for (int siblings : {1000, 10000, 100000}) {
        const std::string page = pageOf(siblings);
        std::vector<double> loader;
        std::vector<double> gumbo;
        std::vector<double> ratio;
        for (int run = 0; run < kRuns; ++run) {
            double ours = 0;
            double theirs = 0;
            if (run % 2 == 0) {
                ours = loaderSeconds(page);
                theirs = gumboSeconds(page);
            } else {
                theirs = gumboSeconds(page);
                ours = loaderSeconds(page);
            }
            loader.push_back(ours);
            gumbo.push_back(theirs);
            ratio.push_back(ours / theirs);
        }
        std::printf("%9d  %12.2f  %12.2f  %.2f / %.2f / %.2f\n", siblings, median(loader) * 1000,
                    median(gumbo) * 1000, *std::min_element(ratio.begin(), ratio.end()), median(ratio),
                    *std::max_element(ratio.begin(), ratio.end()));
    }
    return 0;
}
