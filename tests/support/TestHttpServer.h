#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tavix::test {

// An HTTP server on 127.0.0.1 at a free port chosen when it starts. Routes are added through
// server() before or after start(); handlers run on the server's own threads. The server's
// pre-routing, post-routing and logger hooks are the test server's own (stop() relies on them).
class TestHttpServer {
public:
    TestHttpServer();
    // Stops the server.
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Binds and starts serving; false when no port could be bound.
    bool start();
    // Ends waiting handlers (see stopping()) and the reading side of every client connection not
    // being answered (a client silent in the middle of a request no longer holds it for the read
    // time-out; responses under way still go out whole), then joins the server thread.
    void stop();

    httplib::Server& server() { return m_server; }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    // Handlers that wait (stalled bodies) poll this and end when it is set.
    bool stopping() const { return m_stopping; }
    // Sleeps up to `duration`, returning early (false) when the server stops.
    bool pause(std::chrono::milliseconds duration) const;

private:
    void endClientReads();
    // A request on the connection from `clientPort` is served (its response is being made or
    // written) until `done`.
    void markServing(int clientPort, bool done);

    httplib::Server m_server;
    std::mutex m_servingMutex;
    // Client ports of the connections whose response is under way.
    std::set<int> m_serving;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = -1;
};

}  // namespace tavix::test
