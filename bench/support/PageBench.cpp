#include "bench/support/PageBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tavix::bench {

PageServer::PageServer(const std::string& folder) {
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

}  // namespace tavix::bench
