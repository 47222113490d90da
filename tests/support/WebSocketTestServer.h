#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

// A WebSocket peer on 127.0.0.1 at a free port (Boost.Beast), plain or over TLS with a fresh
// self-signed certificate. It echoes every message with its type, and obeys text commands:
//   "close CODE REASON"  closes with that code and reason (CODE 0: a close without status);
//   "drop"               cuts the connection without a closing handshake;
//   "big N"              sends a binary message of N bytes (each byte its index mod 256);
//   "hex TEXT"           answers with the bytes of TEXT as it arrived, in lower-case hex;
//   "keyupdate"          over TLS changes its sending keys and asks the client to change its
//                        own, then answers "updated";
//   "count"              answers with the number of messages received before it on that connection;
//   "burst N"            sends text messages "b0" .. "b(N-1)" back to back (N at most 100);
//   "flood N"            sends N binary messages of 1 MiB (N at most 1000), each as soon as the
//                        socket takes it.
// Each connection runs on a thread of its own; stop() (and the destructor) ends them all.
class WebSocketTestServer {
public:
    explicit WebSocketTestServer(bool secure = false);
    ~WebSocketTestServer();
    WebSocketTestServer(const WebSocketTestServer&) = delete;
    WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

    bool start();
    void stop();

    int port() const { return m_port; }
    // "ws://127.0.0.1:PORT" + path (or wss://).
    std::string url(const std::string& path = "/") const;
    // The certificate of a secure server, written where a client can be told to trust it.
    std::string certificatePath() const { return m_certificatePath; }
    // Connections that completed the opening handshake so far.
    int acceptedCount() const { return m_accepted.load(); }
    // Every text message read so far, commands too, in the order read (over all connections).
    std::vector<std::string> receivedTexts() const;
    // Messages of "flood" commands written into the socket so far (over all connections).
    int floodSent() const { return m_floodSent.load(); }

private:
    struct State;
    void acceptLoop();

    bool m_secure;
    std::shared_ptr<State> m_state;
    std::thread m_acceptThread;
    std::string m_certificatePath;
    std::string m_directory;
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_floodSent{0};
    int m_port = -1;
};

}  // namespace tavix::test
