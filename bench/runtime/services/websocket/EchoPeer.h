#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavix::bench {

// A WebSocket echo peer on 127.0.0.1 at a free port (Boost.Beast, blocking, a thread per
// connection): every message goes back as it came. Both sides of the benchmark talk to it. A
// secure peer speaks TLS with a fresh self-signed certificate for 127.0.0.1.
class EchoPeer {
public:
    explicit EchoPeer(bool secure = false);
    ~EchoPeer();
    EchoPeer(const EchoPeer&) = delete;
    EchoPeer& operator=(const EchoPeer&) = delete;

    bool start();
    int port() const { return m_port; }
    bool secure() const { return m_secure; }
    std::string url() const { return (m_secure ? "wss" : "ws") + std::string("://127.0.0.1:") + std::to_string(m_port) + "/"; }
    // The secure peer's certificate in PEM, and a file holding it (for clients told to trust it).
    const std::string& certificatePem() const { return m_certificatePem; }
    const std::string& certificatePath() const { return m_certificatePath; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_acceptThread;
    bool m_secure;
    std::string m_certificatePem;
    std::string m_certificatePath;
    int m_port = -1;
};

}  // namespace tavix::bench
