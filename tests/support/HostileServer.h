#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

// A server on 127.0.0.1 at a free port that answers every request, whatever its path, with one
// fault a broken or hostile server shows: bodies that are no JSON object of the expected shape,
// error statuses, a redirect to itself, a reset connection, endless or bomb bodies, and a reply
// that trickles. It speaks HTTP/1.1 over plain sockets (one request per connection), so it can
// misbehave where an HTTP library would not let it. Connections are served on threads of their
// own; stop() ends them.
class HostileServer {
public:
    enum class Fault {
        MalformedJson,  // 200, a JSON text cut off
        JsonList,       // 200, a JSON array
        JsonNumber,     // 200, a JSON number
        MissingCode,    // 200, an object without "code"
        WrongTypes,     // 200, an object whose members have the wrong types
        WrongMembers,   // 200, a success ("code" 1) whose data members have the wrong types
        ServerError,    // 500 with a body that would read as success
        RedirectLoop,   // 302 to the same URL, again and again
        Reset,          // the request is read, then the connection is reset
        HugeBody,       // 200, a 100 MB body
        GzipBomb,       // 200, gzip content that inflates to 100 MB
        SlowLoris,      // 200, then one byte every 200 ms, never ending
    };
    // Every fault, in the order above, and its name for test output.
    static const std::vector<Fault>& allFaults();
    static const char* name(Fault fault);

    explicit HostileServer(Fault fault);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // Binds and starts serving; false when no port could be bound.
    bool start();
    // Ends every connection and joins the threads.
    void stop();

    // "http://127.0.0.1:PORT".
    std::string origin() const;
    // Requests whose path (without the query) is `path`, and every path asked for, in order.
    std::size_t count(const std::string& path) const;
    std::vector<std::string> paths() const;

private:
    void acceptLoop();
    void serve(int connection);
    // Writes all of `data` unless the peer goes or the server stops.
    bool sendAll(int connection, const char* data, std::size_t size);

    Fault m_fault;
    int m_listener = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::vector<std::string> m_paths;
};

}  // namespace tavix::test
