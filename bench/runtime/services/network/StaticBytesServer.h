#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::bench {

// A keep-alive HTTP/1.1 server on 127.0.0.1 that answers "GET /bytes?size=N" with N bytes from one
// buffer made up front, a thread per connection. It does no work per request beyond a header, so
// the clients measured against it are the slow side.
class StaticBytesServer {
public:
    explicit StaticBytesServer(size_t largestBody);
    // Closes the listening socket and every connection, and joins their threads.
    ~StaticBytesServer();
    StaticBytesServer(const StaticBytesServer&) = delete;
    StaticBytesServer& operator=(const StaticBytesServer&) = delete;

    // Binds a free port and starts accepting; false when no socket could be bound.
    bool start();
    std::string url(size_t size) const;
    // CPU time the server's threads have spent answering so far, in seconds: the same work for
    // every client, which a client's own share leaves out.
    double cpuSeconds() const { return static_cast<double>(m_cpuNanoseconds.load()) / 1e9; }

private:
    void acceptLoop();
    void serve(int connection);

    std::vector<char> m_body;
    std::atomic<long long> m_cpuNanoseconds{0};
    int m_listener = -1;
    int m_port = -1;
    std::thread m_acceptor;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::vector<int> m_connections;
    std::vector<std::thread> m_workers;
};

}  // namespace tavix::bench
