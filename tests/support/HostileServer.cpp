/*
 * A loopback HTTP server that answers every request with one chosen kind of bad reply, for testing
 * how clients cope. start opens a listener and an accept thread. Each accepted connection gets its
 * own thread, which reads the request head and its announced body within limits, records the path,
 * then sends that fault's reply. stop sets a flag that every poll and sleep loop checks within
 * about 100 ms, then joins the acceptor before the connection threads. Recorded paths are kept
 * under a mutex, so count and paths can be read while serving.
 */
#include "tests/support/HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "oskit/foundation/AsciiCase.h"
#include "tests/support/LoopbackListener.h"

namespace tavix::test {

namespace {

// 100 << 20 = 104,857,600 bytes: the length of the huge body, and of the blanks inside the gzip
// bomb.
constexpr std::size_t kHugeBytes = 100u << 20;
// A request is dropped once 64 KiB arrive with no blank line ending the head.
constexpr std::size_t kMaxHeadBytes = 64u << 10;
// Caps the announced Content-Length, so a request cannot make serve wait for more than 16 MiB of
// body.
constexpr std::size_t kMaxRequestBodyBytes = 16u << 20;
constexpr auto kReadLimit = std::chrono::seconds(5);
// The poll timeout, which is also how soon a stop is seen.
constexpr int kPollMilliseconds = 100;

// gzip of a JSON object whose "msg" is 100 MB of blanks: small on the wire, huge inflated.
const std::string& gzipBomb() {
    // Built once, on first use. The constructor calls it for GzipBomb, so the compression runs
    // before start rather than while a connection is waiting.
    static const std::string bomb = [] {
        z_stream stream{};
        // windowBits 15 + 16 makes zlib write a gzip wrapper instead of a zlib one.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        std::string out;
        std::vector<unsigned char> buffer(1 << 16);
        auto pump = [&](const std::string& in, int flush) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            stream.avail_in = static_cast<uInt>(in.size());
            // Repeats while deflate filled the whole buffer, since a full buffer may mean more
            // output is pending.
            do {
                stream.next_out = buffer.data();
                stream.avail_out = static_cast<uInt>(buffer.size());
                deflate(&stream, flush);
                out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        };
        pump("{\"code\":1,\"msg\":\"", Z_NO_FLUSH);
        const std::string blanks(1 << 20, ' ');
        // 100 rounds of 1 MiB blanks: 100 × 1,048,576 comes to exactly kHugeBytes.
        for (std::size_t written = 0; written < kHugeBytes; written += blanks.size()) {
            pump(blanks, Z_NO_FLUSH);
        }
        pump("\"}", Z_FINISH);
        deflateEnd(&stream);
        return out;
    }();
    return bomb;
}

// Every reply says Connection: close. `extra` must carry its own trailing CRLF, as the callers'
// values do.
std::string head(int status, const char* reason, const std::string& contentType, std::size_t length,
                 const std::string& extra = {}) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" + extra + "\r\n";
}

std::string jsonReply(int status, const char* reason, const std::string& body) {
    return head(status, reason, "application/json", body.size()) + body;
}

}  // namespace

// The twelve faults listed here, in this order, built once.
const std::vector<HostileServer::Fault>& HostileServer::allFaults() {
    static const std::vector<Fault> faults = {
        Fault::MalformedJson, Fault::JsonList,     Fault::JsonNumber,  Fault::MissingCode,
        Fault::WrongTypes,    Fault::WrongMembers, Fault::ServerError, Fault::RedirectLoop,
        Fault::Reset,         Fault::HugeBody,     Fault::GzipBomb,    Fault::SlowLoris,
    };
    return faults;
}

// A readable label for test names; "?" only for a value the switch does not list.
const char* HostileServer::name(Fault fault) {
    switch (fault) {
        case Fault::MalformedJson:
            return "malformed JSON";
        case Fault::JsonList:
            return "a JSON list";
        case Fault::JsonNumber:
            return "a JSON number";
        case Fault::MissingCode:
            return "no code";
        case Fault::WrongTypes:
            return "wrong types";
        case Fault::WrongMembers:
            return "wrong member types";
        case Fault::ServerError:
            return "HTTP 500";
        case Fault::RedirectLoop:
            return "redirect loop";
        case Fault::Reset:
            return "connection reset";
        case Fault::HugeBody:
            return "100 MB body";
        case Fault::GzipBomb:
            return "gzip bomb";
        case Fault::SlowLoris:
            return "slow-loris reply";
    }
    return "?";
}

HostileServer::HostileServer(Fault fault) : m_fault(fault) {
    if (fault == Fault::GzipBomb) {
        gzipBomb();
    }
}

HostileServer::~HostileServer() {
    stop();
}

bool HostileServer::start() {
    // A negative descriptor means there is no listener, and then no thread is started.
    m_listener = listenOnLoopback(64, m_port);
    if (m_listener < 0) {
        return false;
    }
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void HostileServer::stop() {
    // The acceptor is joined first, so m_connections gains no entries after the swap.
    m_stopping = true;
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock and joined outside it.
        connections.swap(m_connections);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
    // Closed last, after the acceptor has stopped polling it.
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

std::string HostileServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::size_t HostileServer::count(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count(m_paths.begin(), m_paths.end(), path));
}

std::vector<std::string> HostileServer::paths() const {
    std::lock_guard lock(m_mutex);
    return m_paths;
}

void HostileServer::acceptLoop() {
    while (!m_stopping) {
        pollfd listener{m_listener, POLLIN, 0};
        // A timeout or an error just goes round again to check m_stopping.
        if (::poll(&listener, 1, kPollMilliseconds) <= 0) {
            continue;
        }
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        std::lock_guard lock(m_mutex);
        // Each thread closes its own descriptor once serve returns, whichever way serve leaves.
        m_connections.emplace_back([this, connection] {
            serve(connection);
            ::close(connection);
        });
    }
}

// True only when every byte went out. A send error or a stop partway through gives false.
// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool HostileServer::sendAll(int connection, const char* data, std::size_t size) {
    while (size > 0 && !m_stopping) {
        pollfd peer{connection, POLLOUT, 0};
        if (::poll(&peer, 1, kPollMilliseconds) <= 0) {
            continue;
        }
        const ssize_t sent = ::send(connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return size == 0;
}

void HostileServer::serve(int connection) {
    // The request: its head, then as much body as it announces (bounded), all within a time limit.
    std::string request;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    const auto deadline = std::chrono::steady_clock::now() + kReadLimit;
    char buffer[16384];
    while (!m_stopping && std::chrono::steady_clock::now() < deadline) {
        // Done once the head, its CRLFCRLF and the announced body are in. For example, with
        // headEnd 100 and length 20, that is 124 bytes.
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + bodyLength) {
            break;
        }
        pollfd peer{connection, POLLIN, 0};
        if (::poll(&peer, 1, kPollMilliseconds) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        // The peer closed or failed, so there is no reply and nothing is recorded.
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
        if (headEnd == std::string::npos) {
            headEnd = request.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                if (request.size() > kMaxHeadBytes) {
                    return;
                }
                continue;
            }
            // Scans the header lines after the request line. If Content-Length appears twice, the
            // last one wins, capped at kMaxRequestBodyBytes.
            for (std::size_t at = request.find("\r\n"); at < headEnd; at = request.find("\r\n", at + 2)) {
                static constexpr std::string_view kLength = "content-length:";
                if (oskit::startsWithIgnoringAsciiCase(std::string_view(request).substr(at + 2), kLength)) {
                    bodyLength = std::min<std::size_t>(
                        std::strtoull(request.c_str() + at + 2 + kLength.size(), nullptr, 10),
                        kMaxRequestBodyBytes);
                }
            }
        }
    }
    // A deadline or stop before the whole head arrived: nothing is recorded and no reply is sent.
    // A partial body still gets a reply.
    if (headEnd == std::string::npos) {
        return;
    }
    // The target is the text between the first two spaces of the request line, or empty if there
    // are fewer than two.
    const std::size_t pathStart = request.find(' ');
    const std::size_t pathEnd = pathStart == std::string::npos ? pathStart : request.find(' ', pathStart + 1);
    const std::string target =
        pathEnd == std::string::npos ? std::string() : request.substr(pathStart + 1, pathEnd - pathStart - 1);
    {
        std::lock_guard lock(m_mutex);
        // The query is stripped, so count() is given plain paths.
        m_paths.push_back(target.substr(0, target.find('?')));
    }

    std::string reply;
    switch (m_fault) {
        case Fault::MalformedJson:
            reply = jsonReply(200, "OK", R"({"code":1,"msg":"ok","data":{"gameid":)");
            break;
        case Fault::JsonList:
            reply = jsonReply(200, "OK", R"([{"code":1,"msg":"ok"}])");
            break;
        case Fault::JsonNumber:
            reply = jsonReply(200, "OK", "1");
            break;
        case Fault::MissingCode:
            reply = jsonReply(200, "OK", R"({"msg":"ok","data":{"gameid":3688}})");
            break;
        case Fault::WrongTypes:
            reply = jsonReply(200, "OK", R"({"code":{"value":1},"msg":["ok"],"data":"none","time":"soon"})");
            break;
        case Fault::WrongMembers:
            // A success under every status key the clients read, whose members are lists and
            // objects where texts and numbers belong.
            reply = jsonReply(200, "OK",
                              R"({"code":1,"z":1,"a":1,"msg":"ok","time":1700000000,)"
                              R"("data":{"gameid":[3688],"time":{"t":1},"uid":{"id":7},"token":["t"]}})");
            break;
        case Fault::ServerError:
            reply = jsonReply(500, "Internal Server Error", R"({"code":1,"msg":"ok"})");
            break;
        case Fault::RedirectLoop:
            // Points back at the same target, query included, so a client that follows redirects
            // comes back here and each hop is recorded again.
            reply = head(302, "Found", "text/html", 0, "Location: " + origin() + target + "\r\n");
            break;
        // Returns without sending. The thread's close, with this linger setting, sends the reset.
        case Fault::Reset: {
            // Closing with a zero linger time sends a reset instead of an orderly end.
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            return;
        }
        case Fault::HugeBody: {
            // Streamed in 64 KiB blocks instead of held in memory; it stops early on a failed send
            // or a stop.
            const std::string start =
                head(200, "OK", "application/json", kHugeBytes) + "{\"code\":1,\"msg\":\"";
            if (!sendAll(connection, start.data(), start.size())) {
                return;
            }
            const std::string blanks(1 << 16, ' ');
            for (std::size_t sent = start.size(); sent < kHugeBytes; sent += blanks.size()) {
                if (!sendAll(connection, blanks.data(), blanks.size())) {
                    return;
                }
            }
            return;
        }
        case Fault::GzipBomb:
            // The declared length is the compressed size; only inflating the body reaches the 100
            // MB of blanks.
            reply = head(200, "OK", "application/json", gzipBomb().size(), "Content-Encoding: gzip\r\n") +
                    gzipBomb();
            break;
        case Fault::SlowLoris: {
            const std::string start = head(200, "OK", "application/json", kHugeBytes);
            if (!sendAll(connection, start.data(), start.size())) {
                return;
            }
            // Sends one blank about every 200 ms, sleeping in 100 ms slices so a stop is noticed
            // within one slice. It never reaches the promised length.
            while (!m_stopping) {
                if (!sendAll(connection, " ", 1)) {
                    return;
                }
                for (int slice = 0; slice < 2 && !m_stopping; ++slice) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
                }
            }
            return;
        }
    }
    sendAll(connection, reply.data(), reply.size());
    // Let the peer read everything before the close.
    ::shutdown(connection, SHUT_WR);
    pollfd peer{connection, POLLIN, 0};
    ::poll(&peer, 1, 1000);
}

}  // namespace tavix::test
