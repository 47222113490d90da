#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <functional>
#include <utility>

namespace tavix {

// A TCP socket that tells when a read is about to wait on it: what was read before is used up
// (for TLS: every record that came in), so the messages taken from it can be handed on as one
// burst.
class WatchedSocket {
public:
    using next_layer_type = boost::asio::ip::tcp::socket;
    using lowest_layer_type = next_layer_type::lowest_layer_type;
    using executor_type = next_layer_type::executor_type;

    explicit WatchedSocket(boost::asio::io_context& io) : m_socket(io) {}

    executor_type get_executor() noexcept { return m_socket.get_executor(); }
    next_layer_type& next_layer() { return m_socket; }
    lowest_layer_type& lowest_layer() { return m_socket.lowest_layer(); }
    const lowest_layer_type& lowest_layer() const { return m_socket.lowest_layer(); }
    void setBeforeWait(std::function<void()> beforeWait) { m_beforeWait = std::move(beforeWait); }

    // A read of nothing is how the TLS layer defers the completion of a read it could serve from
    // records it had: it completes through the handler's own executor, so a burst of records is
    // taken in one pass of the I/O thread's loop (no poll of the sockets per message), and it does
    // not count as a wait.
    template <class MutableBufferSequence, class ReadHandler>
    auto async_read_some(const MutableBufferSequence& buffers, ReadHandler&& handler) {
        if (boost::asio::buffer_size(buffers) > 0) {
            beforeWait();
            return m_socket.async_read_some(buffers, std::forward<ReadHandler>(handler));
        }
        return boost::asio::async_initiate<ReadHandler, void(boost::system::error_code, std::size_t)>(
            [this](auto completion) {
                auto executor = boost::asio::get_associated_executor(completion, get_executor());
                boost::asio::post(executor, boost::beast::bind_front_handler(std::move(completion),
                                                                             boost::system::error_code(), 0));
            },
            handler);
    }
    template <class ConstBufferSequence, class WriteHandler>
    auto async_write_some(const ConstBufferSequence& buffers, WriteHandler&& handler) {
        return m_socket.async_write_some(buffers, std::forward<WriteHandler>(handler));
    }

    // A plain connection's teardown reads the socket itself, to its end.
    template <class TeardownHandler>
    friend void async_teardown(boost::beast::role_type role, WatchedSocket& socket,
                               TeardownHandler&& handler) {
        socket.beforeWait();
        boost::beast::websocket::async_teardown(role, socket.m_socket,
                                                std::forward<TeardownHandler>(handler));
    }
    friend void teardown(boost::beast::role_type role, WatchedSocket& socket, boost::beast::error_code& ec) {
        boost::beast::websocket::teardown(role, socket.m_socket, ec);
    }

private:
    void beforeWait() {
        if (m_beforeWait) {
            m_beforeWait();
        }
    }

    next_layer_type m_socket;
    std::function<void()> m_beforeWait;
};

}  // namespace tavix
