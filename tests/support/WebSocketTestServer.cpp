#include "tests/support/WebSocketTestServer.h"

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/support/HexText.h"
#include "tests/support/TestCertificate.h"

namespace tavix::test {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// Shared by the accept thread, every connection thread and stop. `sockets` holds the descriptors
// stop must shut down, and `connections` holds the threads it must join.
struct WebSocketTestServer::State {
    net::io_context io;
    tcp::acceptor acceptor{io};
    ssl::context tls{ssl::context::tls_server};
    std::mutex mutex;
    std::set<int> sockets;
    std::vector<std::thread> connections;
    std::vector<std::string> texts;
    bool stopping = false;

    // Wakes a thread blocked on `fd` (accept or read) by shutting the socket down.
    void track(int fd) {
        std::lock_guard lock(mutex);
        sockets.insert(fd);
    }
    void untrack(int fd) {
        std::lock_guard lock(mutex);
        sockets.erase(fd);
    }
};

namespace {

// 64 MiB. An incoming message larger than this makes the read fail, which ends the connection.
constexpr std::size_t kMaxIncomingBytes = 64u << 20;

template <class Stream>
void serve(Stream& ws, std::mutex& textsMutex, std::vector<std::string>& texts, std::atomic<int>& floodSent) {
    ws.read_message_max(kMaxIncomingBytes);
    // Counts only echoed messages, text or binary; commands are not counted.
    int received = 0;
    for (;;) {
        beast::flat_buffer buffer;
        beast::error_code ec;
        ws.read(buffer, ec);
        if (ec) {
            return;
        }
        const bool text = ws.got_text();
        // Binary payloads are not kept as text, so they are never recorded or matched as commands.
        const std::string message = text ? beast::buffers_to_string(buffer.data()) : std::string();
        if (text) {
            std::lock_guard lock(textsMutex);
            // Every text, commands included, is recorded under the shared mutex before it is acted
            // on.
            texts.push_back(message);
        }
        if (text && message.rfind("close ", 0) == 0) {
            char* end = nullptr;
            // Parses "close 4001 bye" into code 4001 and reason "bye". Without a space after the
            // number the reason is empty.
            const long code = std::strtol(message.c_str() + 6, &end, 10);
            const std::string reason = *end == ' ' ? std::string(end + 1) : std::string();
            websocket::close_reason close;
            // A code of 0, or no number at all, sends a close frame with no code or reason.
            if (code != 0) {
                close = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
            }
            ws.close(close, ec);
            // Reads until the client's answer to the close arrives.
            while (!ec) {
                beast::flat_buffer rest;
                ws.read(rest, ec);
            }
            return;
        }
        if (text && message == "drop") {
            // Ends TCP with no close frame, so the client sees an abrupt disconnect.
            beast::get_lowest_layer(ws).shutdown(tcp::socket::shutdown_both, ec);
            beast::get_lowest_layer(ws).close(ec);
            return;
        }
        if (text && message.rfind("big ", 0) == 0) {
            // Byte i holds i mod 256, so "big 300" sends 0 to 255 and then 0 to 43, letting a
            // client check both order and length.
            std::vector<std::uint8_t> bytes(std::strtoul(message.c_str() + 4, nullptr, 10));
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                bytes[i] = static_cast<std::uint8_t>(i);
            }
            ws.binary(true);
            ws.write(net::buffer(bytes), ec);
        } else if (text && message == "ping") {
            // The client's pong is written by its I/O thread amid the messages it sends.
            ws.ping({}, ec);
            // Sets the frame type of the "pinged" reply, which is written after the ping.
            ws.text(true);
            if (!ec) {
                ws.write(net::buffer(std::string("pinged")), ec);
            }
        } else if (text && message.rfind("burst ", 0) == 0) {
            // Capped at 100 text frames named b0, b1 and so on. A count that does not parse gives
            // none.
            const unsigned long count = std::min(std::strtoul(message.c_str() + 6, nullptr, 10), 100ul);
            ws.text(true);
            for (unsigned long i = 0; i < count && !ec; ++i) {
                ws.write(net::buffer("b" + std::to_string(i)), ec);
            }
        } else if (text && message.rfind("flood ", 0) == 0) {
            // Up to 1000 binary frames of 1 MiB each. floodSent counts only the frames written
            // without error, so it shows how many got out before writing failed.
            const unsigned long count = std::min(std::strtoul(message.c_str() + 6, nullptr, 10), 1000ul);
            const std::vector<std::uint8_t> bytes(1u << 20, 0x5a);
            ws.binary(true);
            for (unsigned long i = 0; i < count && !ec; ++i) {
                ws.write(net::buffer(bytes), ec);
                floodSent += ec ? 0 : 1;
            }
        } else if (text && message.rfind("hex ", 0) == 0) {
            ws.text(true);
            ws.write(net::buffer(hexOf(std::string_view(message).substr(4))), ec);
        } else if (text && message == "keyupdate") {
            // Over TLS: new keys for what the server sends, and the client asked to change its own.
            if constexpr (!std::is_same_v<Stream, websocket::stream<tcp::socket>>) {
                SSL_key_update(ws.next_layer().native_handle(), SSL_KEY_UPDATE_REQUESTED);
            }
            ws.text(true);
            ws.write(net::buffer(std::string("updated")), ec);
        } else if (text && message == "count") {
            ws.text(true);
            // Replies with the number of messages echoed so far on this connection.
            ws.write(net::buffer(std::to_string(received)), ec);
        } else {
            ++received;
            ws.text(text);
            // Echoes the payload with the frame type it arrived with.
            ws.write(buffer.data(), ec);
        }
        if (ec) {
            return;
        }
    }
}

}  // namespace

// State is created up front, so stop and the destructor can lock its mutex even if start never
// ran.
WebSocketTestServer::WebSocketTestServer(bool secure) : m_secure(secure), m_state(std::make_shared<State>()) {}

WebSocketTestServer::~WebSocketTestServer() {
    // stop returns at once if it has already run, so the directory is removed only after all
    // threads have been joined.
    stop();
    if (!m_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
}

bool WebSocketTestServer::start() {
    if (m_secure) {
        // The key and certificate are made in memory. Only the certificate is written to disk, for
        // clients to trust.
        const TestCertificate certificate = TestCertificate::make();
        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-wss-XXXXXX").string();
        if (certificate.certificatePem.empty() || !mkdtemp(pattern.data())) {
            return false;
        }
        m_directory = pattern;
        m_certificatePath = m_directory + "/cert.pem";
        beast::error_code ec;
        // Loads the PEM straight from memory. Once `ec` is set, the later steps are skipped and
        // start fails.
        m_state->tls.use_certificate_chain(net::buffer(certificate.certificatePem), ec);
        if (!ec) {
            m_state->tls.use_private_key(net::buffer(certificate.privateKeyPem), ssl::context::pem, ec);
        }
        if (ec || !certificate.writeCertificate(m_certificatePath)) {
            return false;
        }
    }
    beast::error_code ec;
    // Port 0 lets the kernel pick a free port, which is read back from local_endpoint below.
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    m_state->acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        m_state->acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        m_state->acceptor.listen(net::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        return false;
    }
    m_port = m_state->acceptor.local_endpoint().port();
    // The thread captures `this`, so it must be joined before the object goes away; the destructor
    // does this through stop.
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void WebSocketTestServer::acceptLoop() {
    // This local copy keeps State alive for the loop, and the connection threads copy it too.
    std::shared_ptr<State> state = m_state;
    for (;;) {
        tcp::socket socket(state->io);
        beast::error_code ec;
        state->acceptor.accept(socket, ec);
        // Checked under the mutex after accept returns. A connection accepted once stop has begun
        // is then dropped rather than tracked after stop has already shut the sockets down.
        std::lock_guard lock(state->mutex);
        if (ec || state->stopping) {
            return;
        }
        const int fd = socket.native_handle();
        // Tracked before its thread starts, so stop can shut the socket down even during the
        // handshake.
        state->sockets.insert(fd);
        // The descriptor is saved first because the socket object is moved into the stream.
        state->connections.emplace_back([this, state, fd, socket = std::move(socket)]() mutable {
            beast::error_code error;
            if (m_secure) {
                websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), state->tls);
                ws.next_layer().handshake(ssl::stream_base::server, error);
                if (!error) {
                    ws.accept(error);
                }
                if (!error) {
                    // Counts only connections whose handshakes completed.
                    ++m_accepted;
                    serve(ws, state->mutex, state->texts, m_floodSent);
                }
            } else {
                websocket::stream<tcp::socket> ws(std::move(socket));
                ws.accept(error);
                if (!error) {
                    ++m_accepted;
                    serve(ws, state->mutex, state->texts, m_floodSent);
                }
            }
            state->untrack(fd);
        });
    }
}

std::vector<std::string> WebSocketTestServer::receivedTexts() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->texts;
}

void WebSocketTestServer::stop() {
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_state->mutex);
        // Only the first call does the work; later calls return without joining anything.
        if (m_state->stopping) {
            return;
        }
        m_state->stopping = true;
        ::shutdown(m_state->acceptor.native_handle(), SHUT_RDWR);
        for (int fd : m_state->sockets) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    // The accept thread is joined before the list is taken, so no thread can be added to the list
    // afterwards.
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    {
        std::lock_guard lock(m_state->mutex);
        // The threads are swapped out under the lock but joined outside it, because connection
        // threads take the same mutex to record texts and untrack their sockets.
        connections.swap(m_state->connections);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
}

std::string WebSocketTestServer::url(const std::string& path) const {
    return std::string(m_secure ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

}  // namespace tavix::test
