// Damaged WebSocket traffic from a server through the runtime's sockets: a real opening handshake
// followed by mutants of real frames (lengths, fragments, control frames, a close), and mutants
// of the handshake itself, sent byte for byte by a loopback server. Every socket a script opens
// ends with exactly one close event, in bounded time; never a crash, an over-read or a leak (the
// sanitizer build checks those).
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

#include "tests/runtime/services/websocket/WebSocketTestSupport.h"
#include "tests/support/Mutations.h"
#include "tests/support/RawReplyServer.h"

namespace tavix::test {
namespace {

// The answer to the client's key, as the protocol computes it.
std::string acceptFor(const std::string& requestHead) {
    const std::string name = "Sec-WebSocket-Key:";
    const size_t at = requestHead.find(name);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = requestHead.find_first_not_of(' ', at + name.size());
    const std::string key = requestHead.substr(start, requestHead.find("\r\n", start) - start);
    const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    unsigned char text[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(text, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

constexpr const char* kAcceptMark = "{accept}";

// "{accept}" in `reply` replaced by the answer to the request's key (kept where a mutation broke it).
std::string withAccept(std::string reply, const std::string& requestHead) {
    if (const size_t at = reply.find(kAcceptMark); at != std::string::npos) {
        reply.replace(at, std::string(kAcceptMark).size(), acceptFor(requestHead));
    }
    return reply;
}

const std::string kHandshake =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
    "Upgrade\r\nSec-WebSocket-Accept: " +
    std::string(kAcceptMark) + "\r\n\r\n";

// Server frames (unmasked): text, a binary frame with a 16-bit length, a fragmented text with a
// ping between its parts, and a close with status 1000 and a reason.
Bytes serverFrames() {
    Bytes frames = {0x81, 0x05, 'h', 'e', 'l', 'l', 'o', 0x82, 0x7E, 0x00, 0x80};
    for (int i = 0; i < 128; ++i) {
        frames.push_back(static_cast<uint8_t>(i * 3));
    }
    const Bytes rest = {0x01, 0x03, 'a', 'b',  'c',  0x89, 0x02, 'h', 'i', 0x80, 0x03,
                        'd',  'e',  'f', 0x88, 0x06, 0x03, 0xE8, 'b', 'y', 'e',  '!'};
    frames.insert(frames.end(), rest.begin(), rest.end());
    return frames;
}

class FrameMutationTest : public SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        server.stop();
        SocketTest::TearDown();
    }

    // Empty when the socket ended with one close event, else what went wrong.
    std::string exchange(const std::string& reply) {
        server.setReplyMaker([reply](const std::string& head) { return withAccept(reply, head); });
        eval("log = []; var ws = connect('" + server.url("/socket").replace(0, 4, "ws") + "')");
        if (!pumpUntil([&] { return logText().find("close") != std::string::npos; })) {
            eval("ws.close()");
            return "no close event: " + logText();
        }
        const std::string log = logText();
        if (log.find("close") != log.rfind("close")) {
            return "two close events: " + log;
        }
        return {};
    }

    RawReplyServer server;
};

TEST_F(FrameMutationTest, DamagedFramesAndHandshakesEndInOneClose) {
    const Bytes frames = serverFrames();
    ASSERT_EQ(exchange(kHandshake + std::string(frames.begin(), frames.end())), "");
    EXPECT_EQ(logText().substr(0, 13), "open | text:h") << logText();
    checkMutants({{"frames", frames}}, {}, 100, [this](const Bytes& mutant) {
        return exchange(kHandshake + std::string(mutant.begin(), mutant.end()));
    });
    checkMutants({{"handshake", bytesOf(kHandshake + "\x81\x02ok")}}, {}, 60,
                 [this](const Bytes& bytes) { return exchange(std::string(bytes.begin(), bytes.end())); });
}

}  // namespace
}  // namespace tavix::test
