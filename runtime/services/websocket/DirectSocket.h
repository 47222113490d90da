#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "runtime/services/websocket/SocketWriter.h"

namespace tavix {

// The stream under a WebSocket connection: reads go to `Next` (the TCP socket, or the TLS stream
// over it; on the I/O thread), writes of the WebSocket layer go through the connection's
// SocketWriter, which the script's thread writes its messages into as well. The socket is closed
// only through close(), which stops the writer first, so no thread writes to a descriptor that was
// closed (and maybe reused).
template <class Next>
class DirectSocket {
public:
    using executor_type = typename Next::executor_type;

    template <class... Args>
    explicit DirectSocket(std::shared_ptr<SocketWriter> writer, Args&&... args)
        : m_next(std::forward<Args>(args)...), m_writer(std::move(writer)) {}

    executor_type get_executor() noexcept { return m_next.get_executor(); }
    Next& next() { return m_next; }
    boost::asio::ip::tcp::socket& socket() { return boost::beast::get_lowest_layer(m_next); }
    SocketWriter& writer() { return *m_writer; }

    template <class MutableBufferSequence, class ReadHandler>
    auto async_read_some(const MutableBufferSequence& buffers, ReadHandler&& handler) {
        return m_next.async_read_some(buffers, std::forward<ReadHandler>(handler));
    }

    // The layer's bytes are taken whole (the writer sends them now or after what waits before
    // them), so one call carries a whole frame and nothing else lands inside it.
    template <class ConstBufferSequence, class WriteHandler>
    auto async_write_some(const ConstBufferSequence& buffers, WriteHandler&& handler) {
        return boost::asio::async_initiate<WriteHandler, void(boost::beast::error_code, std::size_t)>(
            [this](auto completion, const ConstBufferSequence& data) {
                std::string bytes;
                bytes.resize(boost::asio::buffer_size(data));
                boost::asio::buffer_copy(boost::asio::buffer(bytes), data);
                boost::beast::error_code ec;
                if (!m_writer->writeLayerBytes(bytes)) {
                    ec = boost::asio::error::broken_pipe;
                }
                auto executor = boost::asio::get_associated_executor(completion, get_executor());
                boost::asio::post(executor, boost::beast::bind_front_handler(std::move(completion), ec,
                                                                             ec ? 0 : bytes.size()));
            },
            handler, buffers);
    }

    void close() {
        m_writer->detach();
        boost::beast::error_code ignored;
        socket().close(ignored);
    }

    // How the WebSocket layer closes the socket (on a time-out among others).
    friend void beast_close_socket(DirectSocket& socket) { socket.close(); }

    // The closing handshake is over: the bytes still waiting (the close frame) go out first, then
    // the teardown of `Next`, with no writer left on it.
    template <class TeardownHandler>
    friend void async_teardown(boost::beast::role_type role, DirectSocket& socket,
                               TeardownHandler&& handler) {
        socket.m_writer->whenDrained([&socket, role,
                                      handler = std::make_shared<std::decay_t<TeardownHandler>>(
                                          std::forward<TeardownHandler>(handler))]() mutable {
            socket.m_writer->detach();
            using boost::beast::websocket::async_teardown;
            async_teardown(role, socket.m_next, std::move(*handler));
        });
    }
    friend void teardown(boost::beast::role_type role, DirectSocket& socket, boost::beast::error_code& ec) {
        socket.m_writer->detach();
        using boost::beast::websocket::teardown;
        teardown(role, socket.m_next, ec);
    }

private:
    Next m_next;
    std::shared_ptr<SocketWriter> m_writer;
};

}  // namespace tavix
