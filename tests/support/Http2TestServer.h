#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix::test {

// An HTTPS server on 127.0.0.1 at a free port that speaks HTTP/2 only (offered as "h2" in the TLS
// handshake), with a self-signed certificate made when it starts. "/endless" answers 200 with a
// length of 1 GiB and then sends 1 KiB every 10 ms until the client resets the stream; any other
// path answers 200 with "h2 " and the path as its body. It records what clients did, for tests
// of stream resets and connection reuse.
class Http2TestServer {
public:
    // A stream a client opened: the connection it came on (counted from 1), its id and path.
    struct Stream {
        int connection = 0;
        std::int32_t id = 0;
        std::string path;
        // Body bytes sent on it so far, whether the client reset it (and the error code it gave),
        // and whether it is closed (ended, reset, or its connection closed).
        std::int64_t sent = 0;
        bool reset = false;
        std::uint32_t resetCode = 0;
        bool closed = false;
    };

    Http2TestServer();
    // Stops the server and removes its certificate.
    ~Http2TestServer();
    Http2TestServer(const Http2TestServer&) = delete;
    Http2TestServer& operator=(const Http2TestServer&) = delete;

    // Makes the certificate, listens and starts serving; false on failure.
    bool start();
    void stop();
    // "https://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    // The PEM certificate the server presents, usable as a CA file.
    std::string certificatePath() const;

    // Connections that agreed on HTTP/2 so far.
    int connections() const;
    // Every stream so far, in the order they were opened.
    std::vector<Stream> streams() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tavix::test
