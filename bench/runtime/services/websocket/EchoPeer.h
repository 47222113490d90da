#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavix::bench {

// A WebSocket echo peer on 127.0.0.1 at a free port (Boost.Beast, blocking, a thread per
// connection): every message goes back as it came. Both sides of the benchmark talk to it.
class EchoPeer {
public:
    EchoPeer();
    ~EchoPeer();
    EchoPeer(const EchoPeer&) = delete;
    EchoPeer& operator=(const EchoPeer&) = delete;

    bool start();
    int port() const { return m_port; }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_acceptThread;
    int m_port = -1;
};

}  // namespace tavix::bench
