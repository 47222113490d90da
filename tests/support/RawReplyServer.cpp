#include "tests/support/RawReplyServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "tests/support/LoopbackListener.h"

namespace tavix::test {

namespace {

constexpr int kRawPollMilliseconds = 50;
// 64 << 10 = 65536 bytes.
constexpr std::size_t kRawMaxHeadBytes = 64u << 10;
constexpr auto kRawReadLimit = std::chrono::seconds(5);

}  // namespace

RawReplyServer::~RawReplyServer() {
    stop();
}

bool RawReplyServer::start() {
    m_listener = listenOnLoopback(16, m_port);
    if (m_listener < 0) {
        return false;
    }
    // Cleared so that a server stopped earlier can be started again.
    m_stopping = false;
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void RawReplyServer::stop() {
    // The listener is closed only after the join, so the acceptor never polls a closed descriptor;
    // it sees the flag within one 50 ms poll.
    m_stopping = true;
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

void RawReplyServer::setReply(std::string bytes) {
    // A maker that ignores the head and returns the same bytes for every connection.
    setReplyMaker([bytes = std::move(bytes)](const std::string&) { return bytes; });
}

void RawReplyServer::setReplyMaker(std::function<std::string(const std::string&)> maker) {
    std::lock_guard lock(m_mutex);
    m_maker = std::move(maker);
}

std::string RawReplyServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void RawReplyServer::acceptLoop() {
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // A timeout or an error just loops back to check the stop flag.
        if (::poll(&waiting, 1, kRawPollMilliseconds) <= 0) {
            continue;
        }
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            serve(connection);
            ::close(connection);
        }
    }
}

void RawReplyServer::serve(int connection) {
    // The request's head, up to its blank line (the clients here send no body).
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + kRawReadLimit;
    char buffer[4096];
    // The limit is checked before each read, so the head can overshoot it by up to 4095 bytes,
    // e.g. 65535 plus 4096 gives 69631.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kRawMaxHeadBytes && !m_stopping &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kRawPollMilliseconds) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        // Zero is the peer closing and negative an error; either way nothing is sent.
        if (got <= 0) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    std::function<std::string(const std::string&)> maker;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock so the maker runs without holding it while the test thread may
        // replace it.
        maker = m_maker;
    }
    // Without a maker the reply is empty and the connection is simply closed after the read.
    const std::string reply = maker ? maker(head) : std::string();
    std::size_t sent = 0;
    while (sent < reply.size() && !m_stopping) {
        // MSG_NOSIGNAL makes a peer that already closed give an error here instead of a SIGPIPE
        // ending the test process.
        const ssize_t wrote = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    ::shutdown(connection, SHUT_WR);
}

}  // namespace tavix::test
