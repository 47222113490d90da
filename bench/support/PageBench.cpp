#include "bench/support/PageBench.h"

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

}  // namespace tavix::bench
