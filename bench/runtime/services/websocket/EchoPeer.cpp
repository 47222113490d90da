/*
 * Runs a blocking WebSocket echo server, plain or over TLS, whose threads share one State through
 * a shared_ptr. When secure, start loads a fresh certificate and key into the TLS context and
 * writes the certificate to a temporary file. It then binds a free loopback port and starts the
 * accept thread, which gives each accepted socket a thread running serve (TLS handshake when
 * secure, then echo). The destructor shuts every recorded descriptor down, which wakes blocked
 * accepts and reads, and then joins the threads.
 */
#include "bench/runtime/services/websocket/EchoPeer.h"

#include <sys/socket.h>

#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "tests/support/TestCertificate.h"

namespace tavix::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

// The accept thread holds its own shared_ptr to this; connection threads see only the tls context.
// sockets holds raw descriptors, the listener's included, so they can be shut down.
struct EchoPeer::State {
    net::io_context io;
    tcp::acceptor acceptor{io};
    ssl::context tls{ssl::context::tls_server};
    std::mutex mutex;
    std::set<int> sockets;
    std::vector<std::thread> connections;
    bool stopping = false;
};

namespace {

template <class Stream>
void echo(Stream& ws) {
    beast::error_code ec;
    // The WebSocket upgrade; a failure here or at any later step just ends the connection's
    // thread.
    ws.accept(ec);
    if (ec) {
        return;
    }
    beast::flat_buffer buffer;
    for (;;) {
        ws.read(buffer, ec);
        if (ec) {
            return;
        }
        // Replies with the frame type it received, so text stays text and binary stays binary.
        ws.text(ws.got_text());
        ws.write(buffer.data(), ec);
        if (ec) {
            return;
        }
        // Emptied after each write, or the next read would append to the message already sent.
        buffer.consume(buffer.size());
    }
}

void serve(tcp::socket socket, ssl::context* tls) {
    beast::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    if (!tls) {
        websocket::stream<tcp::socket> ws(std::move(socket));
        echo(ws);
        return;
    }
    websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), *tls);
    // The TLS handshake comes before the WebSocket accept; if it fails, nothing is echoed.
    ws.next_layer().handshake(ssl::stream_base::server, ec);
    if (!ec) {
        echo(ws);
    }
}

}  // namespace

EchoPeer::EchoPeer(bool secure) : m_state(std::make_shared<State>()), m_secure(secure) {}

EchoPeer::~EchoPeer() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        // Blocked accepts and reads wake up when their sockets are shut down.
        for (int fd : m_state->sockets) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    // Joined before the connection threads so that vector is no longer appended to while it is
    // walked.
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (std::thread& connection : m_state->connections) {
        connection.join();
    }
    if (!m_certificatePath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_certificatePath, ignored);
    }
}

bool EchoPeer::start() {
    if (m_secure) {
        const test::TestCertificate certificate = test::TestCertificate::make();
        m_certificatePem = certificate.certificatePem;
        // The process id in the name keeps two benchmark processes from sharing the file; the
        // destructor removes it.
        m_certificatePath = (std::filesystem::temp_directory_path() /
                             ("tavix-echo-peer-" + std::to_string(::getpid()) + ".pem"))
                                .string();
        boost::system::error_code error;
        m_state->tls.use_certificate_chain(net::buffer(certificate.certificatePem), error);
        if (!error) {
            m_state->tls.use_private_key(net::buffer(certificate.privateKeyPem), ssl::context::pem, error);
        }
        // Fails when either PEM load failed, the certificate came out empty or its file could not
        // be written.
        if (error || certificate.certificatePem.empty() || !certificate.writeCertificate(m_certificatePath)) {
            return false;
        }
    }
    beast::error_code ec;
    tcp::acceptor& acceptor = m_state->acceptor;
    acceptor.open(tcp::v4(), ec);
    acceptor.bind({net::ip::make_address("127.0.0.1"), 0}, ec);
    acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        return false;
    }
    m_port = acceptor.local_endpoint().port();
    // Listed so the destructor's shutdown also wakes the blocked accept.
    m_state->sockets.insert(acceptor.native_handle());
    m_acceptThread = std::thread([state = m_state, secure = m_secure] {
        for (;;) {
            beast::error_code error;
            tcp::socket socket(state->io);
            state->acceptor.accept(socket, error);
            // Taken only after accept returns, so the stopping check and the insert happen
            // together with respect to the destructor's sweep.
            std::lock_guard lock(state->mutex);
            if (error || state->stopping) {
                return;
            }
            state->sockets.insert(socket.native_handle());
            // The socket moves into its thread, and its descriptor stays in sockets for the
            // destructor.
            state->connections.emplace_back(serve, std::move(socket), secure ? &state->tls : nullptr);
        }
    });
    return true;
}

}  // namespace tavix::bench
