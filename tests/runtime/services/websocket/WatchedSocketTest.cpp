// The socket under a connection's streams, over real loopback sockets: what counts as a wait on
// it, and where the TLS layer's reads of nothing complete.
#include "runtime/services/websocket/WatchedSocket.h"

#include <gtest/gtest.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <string>

namespace tavix::test {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

TEST(WatchedSocket, OnlyARealReadIsAWaitAndAReadOfNothingCompletesOnTheHandlersExecutor) {
    net::io_context io;
    tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
    WatchedSocket socket(io);
    socket.next_layer().connect(acceptor.local_endpoint());
    tcp::socket peer = acceptor.accept();
    int waits = 0;
    socket.setBeforeWait([&] { ++waits; });

    // The TLS layer reads nothing to defer a completion: the handler's executor (here another
    // loop) runs it, with no bytes and no error, and nobody hears of a wait.
    net::io_context handlerLoop;
    bool completed = false;
    boost::system::error_code error = net::error::eof;
    std::size_t count = 1;
    socket.async_read_some(net::mutable_buffer(),
                           net::bind_executor(handlerLoop, [&](boost::system::error_code ec, std::size_t n) {
                               completed = true;
                               error = ec;
                               count = n;
                           }));
    io.poll();
    EXPECT_FALSE(completed);
    handlerLoop.run();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(error);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(waits, 0);

    // A read of the socket is told before it starts.
    char buffer[16];
    std::string received;
    socket.async_read_some(net::buffer(buffer), [&](boost::system::error_code ec, std::size_t n) {
        ASSERT_FALSE(ec);
        received.assign(buffer, n);
    });
    EXPECT_EQ(waits, 1);
    net::write(peer, net::buffer(std::string("abc")));
    io.restart();
    io.run();
    EXPECT_EQ(received, "abc");
    EXPECT_EQ(waits, 1);
}

}  // namespace
}  // namespace tavix::test
