// The outgoing side of a connection: over a real socket pair, framing, the order of what waits,
// holding, and a socket that cannot take everything at once; under TLS, the I/O thread's writes.
#include "runtime/services/websocket/SocketWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

struct Frame {
    bool fin = false;
    int opcode = -1;
    bool masked = false;
    std::string payload;
};

// Takes the client frames at the start of `bytes` (unmasking them); stops at an incomplete one.
std::vector<Frame> parseFrames(std::string& bytes) {
    std::vector<Frame> frames;
    for (;;) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        if (bytes.size() < 2) {
            break;
        }
        std::size_t at = 2;
        std::uint64_t length = b[1] & 0x7F;
        if (length == 126) {
            if (bytes.size() < 4)
                break;
            length = (std::uint64_t(b[2]) << 8) | b[3];
            at = 4;
        } else if (length == 127) {
            if (bytes.size() < 10)
                break;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | b[2 + i];
            at = 10;
        }
        const bool masked = (b[1] & 0x80) != 0;
        const std::size_t keyAt = at;
        if (masked)
            at += 4;
        if (bytes.size() < at + length) {
            break;
        }
        Frame frame{(b[0] & 0x80) != 0, b[0] & 0x0F, masked, bytes.substr(at, length)};
        for (std::size_t i = 0; masked && i < frame.payload.size(); ++i) {
            frame.payload[i] = static_cast<char>(frame.payload[i] ^ b[keyAt + (i & 3)]);
        }
        frames.push_back(std::move(frame));
        bytes.erase(0, at + length);
    }
    return frames;
}

// A writer whose posts to the "I/O thread" wait in a list until runPosted.
class WriterTest : public ::testing::Test {
protected:
    // Runs what the writer posted to the "I/O thread".
    void runPosted() {
        while (!posted.empty()) {
            std::vector<std::function<void()>> now;
            now.swap(posted);
            for (auto& function : now) {
                function();
            }
        }
    }
    bool sendText(const std::string& text) {
        return writer.sendMessage(true, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }

    std::vector<std::function<void()>> posted;
    SocketWriter writer{[this](std::function<void()> function) { posted.push_back(std::move(function)); }};
};

class SocketWriterTest : public WriterTest {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ours = fds[0];
        theirs = fds[1];
        ::fcntl(theirs, F_SETFL, O_NONBLOCK);
        writer.attach(ours, [this] { ++waitRequests; });
    }
    void TearDown() override {
        writer.detach();
        ::close(ours);
        ::close(theirs);
    }

    // Everything the other end can read now.
    std::string readAvailable() {
        std::string bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(theirs, buffer, sizeof buffer);
            if (n <= 0) {
                return bytes;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int waitRequests = 0;
    int ours = -1;
    int theirs = -1;
};

// Under TLS only the I/O thread writes.
class SocketWriterIoWrites : public WriterTest {
protected:
    void SetUp() override {
        writer.attachIoWrites([this] { ++writeRequests; });
    }
    void TearDown() override { writer.detach(); }

    int writeRequests = 0;
};

TEST_F(SocketWriterTest, MessagesGoOutAsMaskedFramesOfEverySize) {
    writer.openMessages();
    const std::size_t sizes[] = {0, 1, 125, 126, 65535, 65536, 70000};
    std::string received;
    std::vector<Frame> frames;
    for (std::size_t size : sizes) {
        std::vector<std::uint8_t> data(size);
        for (std::size_t i = 0; i < size; ++i) {
            data[i] = static_cast<std::uint8_t>(i * 7);
        }
        ASSERT_TRUE(writer.sendMessage(false, data.data(), data.size()));
        // A large frame may not fit the socket at once: the reader takes it as it goes.
        for (int i = 0; i < 1000 && frames.size() < 1; ++i) {
            received += readAvailable();
            frames = parseFrames(received);
            writer.flushWaiting();
        }
        ASSERT_EQ(frames.size(), 1u) << size;
        EXPECT_TRUE(frames[0].fin);
        EXPECT_EQ(frames[0].opcode, 2);
        EXPECT_TRUE(frames[0].masked);
        EXPECT_EQ(frames[0].payload, std::string(data.begin(), data.end())) << size;
        frames.clear();
    }
    ASSERT_TRUE(sendText("hi"));
    received += readAvailable();
    frames = parseFrames(received);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].opcode, 1);
    EXPECT_EQ(frames[0].payload, "hi");
}

TEST_F(SocketWriterTest, MessagesOnlyBetweenOpenAndClose) {
    EXPECT_FALSE(sendText("before open"));
    // The layer's own bytes (the handshake) go out before the messages open.
    EXPECT_TRUE(writer.writeLayerBytes("GET / HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(readAvailable(), "GET / HTTP/1.1\r\n\r\n");
    writer.openMessages();
    EXPECT_TRUE(sendText("one"));
    // The layer's close frame ends the messages in the same step.
    EXPECT_TRUE(writer.writeLayerBytes(std::string("\x88\x80\x01\x02\x03\x04", 6)));
    EXPECT_FALSE(sendText("after the close frame"));
    std::string bytes = readAvailable();
    const std::vector<Frame> frames = parseFrames(bytes);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload, "one");
    EXPECT_EQ(frames[1].opcode, 8);

    writer.detach();
    EXPECT_FALSE(writer.writeLayerBytes("late"));
}

TEST_F(SocketWriterTest, HeldMessagesGoOutTogetherAtRelease) {
    writer.openMessages();
    writer.hold();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(sendText("m" + std::to_string(i)));
    }
    EXPECT_EQ(readAvailable(), "");
    writer.release();
    std::string bytes = readAvailable();
    const std::vector<Frame> frames = parseFrames(bytes);
    ASSERT_EQ(frames.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(frames[i].payload, "m" + std::to_string(i));
    }
    // A closeMessages while holding still lets what was sent before it out at release.
    writer.hold();
    ASSERT_TRUE(sendText("last"));
    writer.closeMessages();
    EXPECT_FALSE(sendText("dropped"));
    writer.release();
    bytes = readAvailable();
    const std::vector<Frame> rest = parseFrames(bytes);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].payload, "last");
}

TEST_F(SocketWriterTest, AFullSocketKeepsTheOrderAndWaitsForTheIoThread) {
    const int small = 4096;
    ::setsockopt(ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    writer.openMessages();
    const std::string big(1 << 20, 'x');
    ASSERT_TRUE(sendText(big));
    ASSERT_GT(writer.waitingBytes(), 0u);
    // The I/O thread is asked once to wait for the socket.
    runPosted();
    EXPECT_EQ(waitRequests, 1);
    // Whatever comes meanwhile joins the waiting bytes, the layer's too, and all keep their order.
    ASSERT_TRUE(sendText("after"));
    ASSERT_TRUE(writer.writeLayerBytes(std::string("\x8A\x80\x00\x00\x00\x00", 6)));
    bool drained = false;
    writer.whenDrained([&] { drained = true; });
    runPosted();
    EXPECT_EQ(waitRequests, 1);
    EXPECT_FALSE(drained);

    std::string received;
    std::vector<Frame> frames;
    for (int i = 0; i < 100000 && writer.waitingBytes() > 0; ++i) {
        received += readAvailable();
        writer.flushWaiting();  // the socket is writable again
        runPosted();
    }
    received += readAvailable();
    frames = parseFrames(received);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].payload, big);
    EXPECT_EQ(frames[1].payload, "after");
    EXPECT_EQ(frames[2].opcode, 0xA);
    EXPECT_TRUE(drained);
    EXPECT_GT(waitRequests, 1);
}

TEST_F(SocketWriterTest, ClosingTheSocketLetsThoseWaitingForTheBytesGoOn) {
    // The closing handshake waits for its frame to go out; a socket closed meanwhile (a time-out)
    // must not leave it waiting for good.
    const int small = 4096;
    ::setsockopt(ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    writer.openMessages();
    ASSERT_TRUE(sendText(std::string(1 << 20, 'y')));
    ASSERT_TRUE(writer.writeLayerBytes(std::string("\x88\x80\x00\x00\x00\x00", 6)));
    int drained = 0;
    writer.whenDrained([&] { ++drained; });
    runPosted();
    EXPECT_EQ(drained, 0);
    writer.detach();
    runPosted();
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(writer.waitingBytes(), 0u);
    writer.whenDrained([&] { ++drained; });
    runPosted();
    EXPECT_EQ(drained, 2);
}

TEST_F(SocketWriterTest, AFailedSocketEndsTheMessages) {
    writer.openMessages();
    ::close(theirs);
    theirs = ::open("/dev/null", O_RDONLY);
    bool drained = false;
    EXPECT_TRUE(sendText("into a closed pipe"));
    writer.whenDrained([&] { drained = true; });
    runPosted();
    EXPECT_TRUE(drained);
    EXPECT_FALSE(sendText("after the failure"));
    EXPECT_EQ(writer.waitingBytes(), 0u);
}

TEST_F(SocketWriterIoWrites, TheIoThreadTakesAllThatWaitsInOneWriteAndTheRestAfterIt) {
    // Nothing is written by the sender, and each write the I/O thread makes takes every frame
    // waiting, in order.
    ASSERT_TRUE(writer.writeLayerBytes("GET / HTTP/1.1\r\n\r\n"));
    runPosted();
    EXPECT_EQ(writeRequests, 1);
    std::string written;
    writer.takeWaiting(written);
    EXPECT_EQ(written, "GET / HTTP/1.1\r\n\r\n");
    writer.flushWaiting();
    runPosted();
    EXPECT_EQ(writeRequests, 1);

    writer.openMessages();
    writer.hold();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sendText("m" + std::to_string(i)));
    }
    runPosted();
    EXPECT_EQ(writeRequests, 1);
    writer.release();
    runPosted();
    EXPECT_EQ(writeRequests, 2);
    writer.takeWaiting(written);
    // While that write is under way, what comes waits, and those waiting for the bytes wait too.
    ASSERT_TRUE(sendText("m3"));
    ASSERT_TRUE(writer.writeLayerBytes(std::string("\x88\x80\x00\x00\x00\x00", 6)));
    bool drained = false;
    writer.whenDrained([&] { drained = true; });
    runPosted();
    EXPECT_EQ(writeRequests, 2);
    EXPECT_FALSE(drained);
    std::vector<Frame> frames = parseFrames(written);
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].payload, "m" + std::to_string(i));
    }
    writer.flushWaiting();
    runPosted();
    EXPECT_EQ(writeRequests, 3);
    EXPECT_FALSE(drained);
    writer.takeWaiting(written);
    frames = parseFrames(written);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload, "m3");
    EXPECT_EQ(frames[1].opcode, 8);
    EXPECT_FALSE(sendText("after the close frame"));
    writer.flushWaiting();
    runPosted();
    EXPECT_TRUE(drained);
    EXPECT_EQ(writeRequests, 3);
}

}  // namespace
}  // namespace tavix::test
