/*
 * Runs the demo servers as a child process for each case and reads their port from the start-page
 * line they print. For some cases it then opens a connection through SlowClient, which may send
 * part of a request, part of it a byte at a time, or a whole one. Finally it signals the child and
 * times how long it takes to exit. SlowClient does its socket work on its own thread. The test
 * blocks on connected() before signalling, and the client's destructor stops and joins that thread
 * when the case's scope ends. m_connected is the only handshake between the two threads.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/ScratchDirectory.h"
#include "tools/page-runner/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client of one of the servers that sends the start of a request, then (when `trickle`) one byte
// of a header field every 200 ms, never finishing it, until the test ends. With `complete` it sends a
// whole request instead and keeps the connection open after the answer.
class SlowClient {
public:
    SlowClient(int port, bool trickle, bool complete = false) {
        // The thread captures `this`, so the destructor must join it before the members go away;
        // it does so explicitly.
        m_thread = std::thread([this, port, trickle, complete] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // A failed socket or connect reports -1, so connected() returns false instead of
            // spinning forever.
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                m_connected = -1;
                if (fd >= 0) {
                    ::close(fd);
                }
                return;
            }
            const std::string start = complete ? "GET /qyios.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                                               : "GET /qyios.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
            const ssize_t sent = ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            // A short send counts as a failure too, and either outcome releases connected().
            m_connected = sent == static_cast<ssize_t>(start.size()) ? 1 : -1;
            // Without `trickle` the connection just sits open, but a failed trickle send (the
            // server closed its end) ends the loop early.
            while (!m_done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (trickle && ::send(fd, "a", 1, MSG_NOSIGNAL) != 1) {
                    break;
                }
            }
            ::close(fd);
        });
    }
    ~SlowClient() {
        // The thread sees the flag within one 200 ms sleep, so destruction can take up to that
        // long.
        m_done = true;
        m_thread.join();
    }
    bool connected() {
        // Polls every 5 ms with no timeout; it relies on connect and send returning.
        while (m_connected == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_connected > 0;
    }

private:
    std::atomic<bool> m_done{false};
    // 0 while pending, 1 once connected and the start is fully sent, -1 on any failure.
    std::atomic<int> m_connected{0};
    std::thread m_thread;
};

// SIGTERM and SIGINT end the demo servers promptly and cleanly, also while a client holds a
// connection with a request it never finishes (which the server's worker would wait on).
TEST(TavixDemoServersSignals, EndPromptlyAlsoWithAClientThatNeverFinishesItsRequest) {
    struct Case {
        const char* name;
        int signal;
        bool client;
        bool trickle;
        // Defaults to false, so the first three cases give only four fields.
        bool complete = false;
    };
    const Case cases[] = {
        {"SIGTERM without clients", SIGTERM, false, false},
        {"SIGTERM with a client that trickles its request", SIGTERM, true, true},
        {"SIGINT with a client gone silent in its request", SIGINT, true, false},
        {"SIGTERM with a client keeping its connection open after its answer", SIGTERM, true, false, true},
    };
    for (const Case& c : cases) {
        testsupport::ScratchDirectory directory{"demo-servers-signal"};
        tavix::pagerun::ChildOptions options;
        options.arguments = {TAVIX_DEMO_SERVERS_BINARY, std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game"};
        options.directory = directory.path();
        options.outputName = "tavix-demo-servers";
        tavix::pagerun::Child servers(options);
        ASSERT_TRUE(servers.started()) << c.name;
        // The captured group is the port the servers listen on.
        const std::regex startPage("--start-page http://127\\.0\\.0\\.1:([0-9]+)/");
        std::smatch port;
        std::string out;
        // Up to 1000 polls 10 ms apart, about 10 s, re-reading the whole output each time.
        for (int i = 0; i < 1000 && !std::regex_search(out, port, startPage); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            out = servers.outText();
        }
        // If the line never appeared, the match stays empty and both output streams are shown.
        ASSERT_FALSE(port.empty()) << c.name << "\n" << out << servers.errText();
        std::unique_ptr<SlowClient> client;
        if (c.client) {
            client = std::make_unique<SlowClient>(std::stoi(port[1].str()), c.trickle, c.complete);
            ASSERT_TRUE(client->connected()) << c.name;
            // Gives the server time to take up the connection, so the signal arrives while it is
            // held.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const auto sent = Clock::now();
        ::kill(servers.pid(), c.signal);
        // Caps the wait at 20 s, so a hang yields a measured time instead of blocking the test;
        // the 3 s limit is checked below.
        while (!servers.exited() && Clock::now() - sent < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Measured from the kill, so startup and the client's setup are not counted.
        const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        // An exit code of 0 is the clean end expected for both SIGTERM and SIGINT.
        EXPECT_EQ(servers.finish().exitCode, 0) << c.name << "\n" << servers.errText();
        EXPECT_LT(seconds, 3.0) << c.name;
    }
}

}  // namespace
