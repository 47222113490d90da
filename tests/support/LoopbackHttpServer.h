#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tavix::test {

// An HTTP or HTTPS server on 127.0.0.1 at a free port, with one handler for every GET and POST.
// The HTTPS one presents a self-signed certificate made when it starts (certificatePath() is the
// PEM a client must be told to trust). One request per connection, so stop() never waits for an
// idle kept-alive connection. Handlers run on the server's threads.
class LoopbackHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit LoopbackHttpServer(bool tls = false);
    // Stops the server and removes its certificate.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Binds, starts serving and waits until it runs; false on failure.
    bool start(Handler handler);
    // Ends waiting handlers (see stopping()) and joins the server thread.
    void stop();

    bool tls() const { return m_tls; }
    int port() const { return m_port; }
    // "http(s)://127.0.0.1:PORT".
    std::string origin() const;
    const std::string& certificatePath() const { return m_certificatePath; }
    bool stopping() const { return m_stopping; }
    // Sleeps up to `duration`, returning early (false) when the server stops.
    bool pause(std::chrono::duration<double> duration) const;

private:
    bool m_tls;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = -1;
    std::string m_directory;
    std::string m_certificatePath;
};

}  // namespace tavix::test
