#pragma once

#include <httplib.h>

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/page-runner/PageRunner.h"

namespace tavix::bench {

// Serves a folder on 127.0.0.1 at a free port while it lives.
class PageServer {
public:
    explicit PageServer(const std::string& folder);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Negative when nothing could listen.
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
};

// The frame rate a page logged as "<prefix>F ...": negative when the run failed, wrote no such
// line, or the line lacks `required` (a page's own check that it drew all it was asked to).
double pageFramesPerSecond(const pagerun::PageResult& result, const std::string& who,
                           const std::string& prefix, const std::string& required = "");

// The options every page benchmark takes: --frames N, --size WxH, --rounds R, and its own counts
// (--NAME N, each with its least value).
struct PageBenchOptions {
    int frames = 120;
    int width = 800;
    int height = 600;
    int rounds = 5;
    std::map<std::string, int> counts;  // NAME -> N, holding the defaults until parsed
};

// False on an unknown option or a missing or malformed value. `counts` lists NAME, least value.
bool parsePageBenchOptions(int argc, char** argv, PageBenchOptions& options,
                           const std::vector<std::pair<std::string, int>>& counts);

}  // namespace tavix::bench
