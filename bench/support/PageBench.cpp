#include "bench/support/PageBench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/support/Rounds.h"

namespace tavix::bench {

PageServer::PageServer(const std::string& folder,
                       const std::vector<std::pair<std::string, std::string>>& mounts) {
    for (const auto& [path, mounted] : mounts) {
        m_server.set_mount_point(path, mounted);
    }
    m_server.set_mount_point("/", folder);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (m_port > 0 && !m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

PageServer::~PageServer() {
    m_server.stop();
    m_thread.join();
}

double pageFramesPerSecond(const pagerun::PageResult& result, const std::string& who,
                           const std::string& prefix, const std::string& required) {
    if (!result.failure.empty()) {
        std::fprintf(stderr, "%s\n", result.failure.c_str());
        return -1;
    }
    for (const std::string& line : result.console) {
        const size_t at = line.find(prefix);
        if (at == std::string::npos) {
            continue;
        }
        if (!required.empty() && line.find(required) == std::string::npos) {
            std::fprintf(stderr, "%s: %s\n", who.c_str(), line.c_str());
            return -1;
        }
        return std::atof(line.c_str() + at + prefix.size());
    }
    std::fprintf(stderr, "%s: the page wrote no result\n", who.c_str());
    return -1;
}

bool parsePageBenchOptions(int argc, char** argv, PageBenchOptions& options,
                           const std::vector<std::pair<std::string, int>>& counts) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        auto number = [value](int& out, int least) { out = std::max(least, std::atoi(value)); };
        if (argument == "--frames") {
            number(options.frames, 1);
        } else if (argument == "--rounds") {
            number(options.rounds, 1);
        } else if (argument == "--player") {
            options.player = value;
        } else if (argument == "--size") {
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0) {
                return false;
            }
        } else {
            const auto count = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) {
                return argument == "--" + entry.first;
            });
            if (count == counts.end()) {
                return false;
            }
            number(options.counts[count->first], count->second);
        }
    }
    return true;
}

RendererRates measureRenderers(const pagerun::PageRun& run, const PageMeasure& measure) {
    RendererRates rates;
    rates.renderers = measure.chromium.empty() ? 2 : 3;
    for (int round = 0; round < measure.rounds; ++round) {
        for (int renderer : roundOrder(rates.renderers, round)) {
            pagerun::PageResult result;
            if (renderer == RendererRates::kChromium) {
                result = measure.devTools ? pagerun::runInChromiumDevTools(measure.chromium, run, true)
                                          : pagerun::runInChromium(measure.chromium, run, true);
            } else {
                result = pagerun::runInPlayer(measure.playerBinary, run, measure.playerFrames,
                                              renderer == RendererRates::kBatched);
            }
            const double rate =
                pageFramesPerSecond(result, RendererRates::kNames[renderer], measure.prefix, measure.required);
            rates.failed = rates.failed || rate < 0;
            rates.fps[renderer].push_back(rate);
        }
    }
    return rates;
}

void printRates(const RendererRates& rates, const std::string& chromiumGoal) {
    std::printf("frames/s\n");
    for (int renderer = 0; renderer < rates.renderers; ++renderer) {
        printSpread(RendererRates::kNames[renderer], rates.fps[renderer], 1);
    }
    std::printf("ratios, per round\n");
    const auto& fps = rates.fps;
    printSpread("batched / direct", ratios(fps[RendererRates::kBatched], fps[RendererRates::kDirect]));
    if (rates.renderers == 3) {
        printSpread("direct / chromium", ratios(fps[RendererRates::kDirect], fps[RendererRates::kChromium]), 2,
                    chromiumGoal);
        printSpread("batched / chromium", ratios(fps[RendererRates::kBatched], fps[RendererRates::kChromium]), 2,
                    chromiumGoal);
    }
    std::fflush(stdout);
}

std::string makeScratchFolder(const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace tavix::bench
