#include "bench/runtime/services/websocket/EchoPeer.h"

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <mutex>
#include <set>

namespace tavix::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

struct EchoPeer::State {
    net::io_context io;
    tcp::acceptor acceptor{io};
    std::mutex mutex;
    std::set<int> sockets;
    std::vector<std::thread> connections;
    bool stopping = false;
};

namespace {

void serve(tcp::socket socket) {
    beast::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    websocket::stream<tcp::socket> ws(std::move(socket));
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
        ws.text(ws.got_text());
        ws.write(buffer.data(), ec);
        if (ec) {
            return;
        }
        buffer.consume(buffer.size());
    }
}

}  // namespace

EchoPeer::EchoPeer() : m_state(std::make_shared<State>()) {}

EchoPeer::~EchoPeer() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        // Blocked accepts and reads wake up when their sockets are shut down.
        for (int fd : m_state->sockets) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (std::thread& connection : m_state->connections) {
        connection.join();
    }
}

bool EchoPeer::start() {
    beast::error_code ec;
    tcp::acceptor& acceptor = m_state->acceptor;
    acceptor.open(tcp::v4(), ec);
    acceptor.bind({net::ip::make_address("127.0.0.1"), 0}, ec);
    acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        return false;
    }
    m_port = acceptor.local_endpoint().port();
    m_state->sockets.insert(acceptor.native_handle());
    m_acceptThread = std::thread([state = m_state] {
        for (;;) {
            beast::error_code error;
            tcp::socket socket(state->io);
            state->acceptor.accept(socket, error);
            std::lock_guard lock(state->mutex);
            if (error || state->stopping) {
                return;
            }
            state->sockets.insert(socket.native_handle());
            state->connections.emplace_back(serve, std::move(socket));
        }
    });
    return true;
}

}  // namespace tavix::bench
