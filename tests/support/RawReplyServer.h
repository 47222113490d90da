#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tavix::test {

// A server on 127.0.0.1 at a free port that reads each request's head and answers with whatever
// bytes it was given, however broken, then closes the connection: for clients fed damaged
// responses byte for byte. One connection at a time, on one thread; stop() ends it.
class RawReplyServer {
public:
    RawReplyServer() = default;
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    // Binds and starts serving; false when no port could be bound.
    bool start();
    void stop();

    // The bytes every following connection is answered with.
    void setReply(std::string bytes);
    // The answer made from each request's head (a handshake whose answer depends on its key).
    void setReplyMaker(std::function<std::string(const std::string& requestHead)> maker);
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;

private:
    void acceptLoop();
    void serve(int connection);

    int m_listener = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::function<std::string(const std::string&)> m_maker;
};

}  // namespace tavix::test
