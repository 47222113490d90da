#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace tavix::test {

namespace {

// Whether the server still reads a body after routing begins: the methods it reads one for, unless
// the request says there is none.
bool bodyFollows(const httplib::Request& request) {
    const std::string& method = request.method;
    if (method != "POST" && method != "PUT" && method != "PATCH" && method != "DELETE" && method != "PRI") {
        return false;
    }
    return request.get_header_value("Transfer-Encoding") == "chunked" ||
           request.get_header_value("Content-Length") != "0";
}

}  // namespace

TestHttpServer::TestHttpServer() {
    // Idle keep-alive connections must not hold stop() up for long.
    m_server.set_keep_alive_timeout(1);
    // The server refuses to write to a socket whose reading side has ended, so stop() leaves the
    // connections being answered alone: from routing on when no body is left to read (the handler
    // may take a while), else from the start of the response, until it has gone out.
    m_server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        if (!bodyFollows(request)) {
            markServing(request.remote_port, false);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server.set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        markServing(request.remote_port, false);
    });
    m_server.set_logger([this](const httplib::Request& request, const httplib::Response&) {
        markServing(request.remote_port, true);
    });
}

TestHttpServer::~TestHttpServer() {
    stop();
}

bool TestHttpServer::start() {
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        return false;
    }
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void TestHttpServer::stop() {
    m_stopping = true;
    if (m_thread.joinable()) {
        m_server.stop();
        endClientReads();
        m_thread.join();
    }
}

void TestHttpServer::markServing(int clientPort, bool done) {
    std::lock_guard<std::mutex> lock(m_servingMutex);
    if (done) {
        m_serving.erase(clientPort);
    } else {
        m_serving.insert(clientPort);
    }
}

void TestHttpServer::endClientReads() {
    // The server keeps its connections to itself: they are this process's sockets whose own end is
    // the server's port (a client in this process has the port at its far end).
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) {
        return;
    }
    while (const dirent* entry = readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(fds)) {
            continue;
        }
        struct stat info {};
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (fstat(static_cast<int>(fd), &info) == 0 && S_ISSOCK(info.st_mode) &&
            getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == m_port &&
            getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0) {
            std::lock_guard<std::mutex> lock(m_servingMutex);
            if (!m_serving.contains(ntohs(peer.sin_port))) {
                // A silent client's connection: the read waiting on it ends at once.
                shutdown(static_cast<int>(fd), SHUT_RD);
            }
        }
    }
    closedir(fds);
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

bool TestHttpServer::pause(std::chrono::milliseconds duration) const {
    auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        if (m_stopping) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_stopping;
}

}  // namespace tavix::test
