// Stopping the loopback HTTP server the tests share: clients that went silent part-way through a
// request are let go at once, all together, while a response being written still arrives whole.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A socket connected to 127.0.0.1:port that has sent `bytes`; -1 when it could not connect.
int connectAndSend(int port, const std::string& bytes) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Everything the peer sends until it closes, waiting at most 30 s for each read; `closed` tells
// whether the peer closed (rather than the wait running out).
std::string readToEnd(int fd, bool& closed) {
    timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string received;
    char buffer[65536];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            // A reset (unread bytes at the close) ends the connection too.
            closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            return received;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
}

TEST(TestHttpServerStop, LetsSilentClientsGoAtOnceAndStillFinishResponses) {
    tavix::test::TestHttpServer server;
    // Far longer than any stop may take: a stop that waits for a silent client shows.
    server.server().set_read_timeout(60);
    const std::string body(8 << 20, 'b');
    server.server().Get("/large", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    ASSERT_TRUE(server.start());

    // Silent after: a connection, half a request line, headers without their end, part of a body.
    const std::vector<std::string> partial = {
        "",
        "GET /lar",
        "GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n",
        "POST /large HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n0123456789",
    };
    std::vector<int> silent;
    for (const std::string& bytes : partial) {
        silent.push_back(connectAndSend(server.port(), bytes));
        ASSERT_GE(silent.back(), 0);
    }
    // A response larger than the socket buffers, read only after stop has begun.
    const int reader = connectAndSend(server.port(), "GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_GE(reader, 0);
    char first = 0;
    ASSERT_EQ(recv(reader, &first, 1, 0), 1) << "the response has begun";

    const auto before = Clock::now();
    std::thread stopper([&] { server.stop(); });
    bool closed = false;
    const std::string rest = readToEnd(reader, closed);
    stopper.join();
    const auto took = Clock::now() - before;

    EXPECT_LT(took, std::chrono::seconds(30)) << "stop waited for the silent clients";
    const std::string response = first + rest;
    const size_t headersEnd = response.find("\r\n\r\n");
    ASSERT_NE(headersEnd, std::string::npos);
    EXPECT_EQ(response.size() - headersEnd - 4, body.size()) << "the response was cut short";
    for (size_t i = 0; i < silent.size(); ++i) {
        closed = false;
        readToEnd(silent[i], closed);
        EXPECT_TRUE(closed) << "client " << i << " is let go";
        close(silent[i]);
    }
    close(reader);
}

}  // namespace
