#pragma once

#include <sys/types.h>

#include <string>

namespace tavix::test {

// An HTTPS server on 127.0.0.1 at a free port, with a self-signed certificate for 127.0.0.1 made
// when it starts: `openssl s_server -www`, which answers every request with a status page. No
// system CA vouches for it, so only a client told to trust certificatePath() accepts it.
class TlsTestServer {
public:
    TlsTestServer() = default;
    // Stops the server and removes its key and certificate.
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // Makes the certificate, starts the server and waits until it accepts; false on failure.
    bool start();
    // "https://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    // The PEM certificate the server presents, usable as a CA file.
    std::string certificatePath() const { return m_directory + "/cert.pem"; }

private:
    std::string m_directory;
    pid_t m_pid = -1;
    int m_port = -1;
};

}  // namespace tavix::test
