#pragma once

#include <httplib.h>

#include <string>
#include <thread>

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

}  // namespace tavix::bench
