/*
 * Serves HTTP responses of a requested length over loopback TCP from one buffer filled up front.
 * start binds a free port and launches the accept thread. Each accepted socket gets its own worker
 * running serve, which takes the size from each buffered request, sends a header and body with
 * sendAll, and adds the thread's CPU time to a shared atomic counter. The mutex guards the
 * stopping flag, the open connections and the worker list, so the destructor can shut every socket
 * down, waking blocked accepts and reads, before it joins the threads.
 */
#include "bench/runtime/services/network/StaticBytesServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavix::bench {

namespace {

// Writes every byte of the header and the body; false when the peer has gone.
bool sendAll(int connection, const std::string& head, const char* body, size_t size) {
    // Header and body go out as two segments of one writev; the loop below resumes after partial
    // writes.
    iovec parts[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(body), size}};
    iovec* next = parts;
    int count = 2;
    while (count > 0) {
        ssize_t sent = writev(connection, next, count);
        // A negative result makes serve stop answering and close the connection.
        if (sent < 0) {
            return false;
        }
        auto left = static_cast<size_t>(sent);
        // Drops each segment the write covered in full. Example: header 80 bytes, body 1000, sent
        // 500; the header goes (left 420), and the body then starts 420 bytes on with 580 to go.
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return true;
}

}  // namespace

// Byte i is 'a' + i % 26, so byte 27 is 'b'; every response body is a prefix of this buffer.
StaticBytesServer::StaticBytesServer(size_t largestBody) : m_body(largestBody) {
    for (size_t i = 0; i < m_body.size(); ++i) {
        m_body[i] = static_cast<char>('a' + i % 26);
    }
}

StaticBytesServer::~StaticBytesServer() {
    {
        // Setting the flag under the lock means acceptLoop either sees it or has already listed
        // its connection for shutdown here.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (int connection : m_connections) {
            shutdown(connection, SHUT_RDWR);
        }
    }
    if (m_listener >= 0) {
        // Shutting the listener down makes the blocked accept return an error, which ends
        // acceptLoop.
        shutdown(m_listener, SHUT_RDWR);
    }
    // The acceptor is joined first so m_workers no longer grows while it is walked.
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    if (m_listener >= 0) {
        close(m_listener);
    }
}

bool StaticBytesServer::start() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose a free port, which getsockname reports below.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, SOMAXCONN) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

std::string StaticBytesServer::url(size_t size) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/bytes?size=" + std::to_string(size);
}

void StaticBytesServer::acceptLoop() {
    pthread_setname_np(pthread_self(), "BenchServer");
    for (;;) {
        int connection = accept(m_listener, nullptr, nullptr);
        if (connection < 0) {
            return;
        }
        // The lock spans the stop check and the push, so the destructor cannot miss a connection
        // added here.
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            close(connection);
            return;
        }
        int on = 1;
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_connections.push_back(connection);
        m_workers.emplace_back([this, connection] { serve(connection); });
    }
}

void StaticBytesServer::serve(int connection) {
    // Named apart from the main thread, so that a profile tells the server's work from the clients'.
    pthread_setname_np(pthread_self(), "BenchServer");
    std::string pending;
    char buffer[4096];
    long long counted = 0;
    for (;;) {
        // Requests can arrive split across reads or several at once; pending keeps the bytes until
        // a blank line ends a header block.
        size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            ssize_t got = read(connection, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            pending.append(buffer, static_cast<size_t>(got));
            continue;
        }
        // Only the size matters; the benchmark sends nothing but GETs of /bytes.
        size_t size = 0;
        size_t at = pending.find("size=");
        // A size= past this header block belongs to a later request and is ignored, giving an
        // empty body. The value is capped at the buffer: with largestBody 1000, size=5000 sends
        // 1000 bytes.
        if (at != std::string::npos && at < end) {
            size = std::min<size_t>(std::strtoull(pending.c_str() + at + 5, nullptr, 10), m_body.size());
        }
        pending.erase(0, end + 4);
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(size) + "\r\n\r\n";
        const bool sent = sendAll(connection, head, m_body.data(), size);
        // This thread's CPU time since the last answer, reading the request included.
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // counted starts at 0, so the first answer also adds the thread's CPU time from before its
        // first read.
        const long long nanoseconds = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
        m_cpuNanoseconds += nanoseconds - counted;
        counted = nanoseconds;
        if (!sent) {
            break;
        }
    }
    // Removed under the lock before closing, so the destructor does not shut down a descriptor
    // number this thread has already given back.
    std::lock_guard lock(m_mutex);
    std::erase(m_connections, connection);
    close(connection);
}

}  // namespace tavix::bench
