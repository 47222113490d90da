/*
 * Checks that the first process to claim a name listens on a Unix socket in the runtime folder,
 * while later ones with that name get Running and send it text messages, and that the name frees
 * once the first is destroyed. Each test points XDG_RUNTIME_DIR at a folder of its own and
 * delivers messages by running the loop.
 */
#include "oskit/app/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/oskit/app/TestSupport.h"

namespace oskit {
namespace {

// Instances in a runtime folder of the test's own.
class SingleInstanceTest : public ::testing::Test {
protected:
    // The folder must be private: as the last test shows, a runtime folder open to others is
    // passed over for one under /tmp.
    void SetUp() override { ::chmod(folder.path().c_str(), 0700); }

    // Runs the loop until `count` messages came (or a few seconds went by).
    void waitForMessages(std::size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (received.size() < count && std::chrono::steady_clock::now() < end) {
            // Each pass waits at most 20 ms, so the 10 s deadline ends a wait for messages that
            // never arrive.
            loop.runOnce(0.02);
        }
    }

    apptest::TemporaryDirectory folder{"tavix-instance"};
    // Declared after folder so its path exists when the variable is set, and destroyed first so
    // the variable is restored before the folder goes.
    apptest::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", folder.path()};
    RunLoop loop;
    std::vector<std::string> received;
};

TEST_F(SingleInstanceTest, TheFirstTakesWhatLaterStartsHandItAndTheirTurnComesWhenItEnds) {
    std::string error;
    auto first = std::make_unique<SingleInstance>("app");
    ASSERT_EQ(first->claim(error), SingleInstance::Claim::First) << error;
    EXPECT_EQ(first->socketPath(), folder / "app.socket");
    // A socket left behind by an instance that crashed does not stand in the way.
    folder.write("app.socket", "stale");
    // listen still succeeds with the stale file at the socket path.
    ASSERT_TRUE(first->listen([this](const std::string& m) { received.push_back(m); }, loop, error)) << error;

    struct stat socketInfo{};
    ASSERT_EQ(::lstat(first->socketPath().c_str(), &socketInfo), 0);
    EXPECT_TRUE(S_ISSOCK(socketInfo.st_mode));
    // The path must hold a socket that only its owner can read and write.
    EXPECT_EQ(socketInfo.st_mode & 0777, 0600u);

    SingleInstance second("app");
    ASSERT_EQ(second.claim(error), SingleInstance::Claim::Running);
    ASSERT_TRUE(second.send("dolvexalipayscheme3688://safepay?resultStatus=9000", error)) << error;
    // A message of exactly kLongestMessage bytes is still accepted.
    ASSERT_TRUE(second.send(std::string(SingleInstance::kLongestMessage, 'u'), error)) << error;
    waitForMessages(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "dolvexalipayscheme3688://safepay?resultStatus=9000");
    EXPECT_EQ(received[1].size(), SingleInstance::kLongestMessage);
    // Another name is another application.
    EXPECT_EQ(SingleInstance("other").claim(error), SingleInstance::Claim::First);

    // Destroying the first instance frees the name: sending fails and a new claim is First again.
    first.reset();
    EXPECT_FALSE(second.send("late://x", error)) << "nobody listens any more";
    SingleInstance third("app");
    EXPECT_EQ(third.claim(error), SingleInstance::Claim::First) << error;
}

TEST_F(SingleInstanceTest, OversizedOrEmptyMessagesAreNeitherSentNorTaken) {
    std::string error;
    SingleInstance first("app");
    ASSERT_EQ(first.claim(error), SingleInstance::Claim::First) << error;
    ASSERT_TRUE(first.listen([this](const std::string& m) { received.push_back(m); }, loop, error)) << error;
    SingleInstance second("app");
    ASSERT_EQ(second.claim(error), SingleInstance::Claim::Running);
    // The sending side refuses one byte over the bound and an empty message.
    EXPECT_FALSE(second.send(std::string(SingleInstance::kLongestMessage + 1, 'u'), error));
    EXPECT_FALSE(second.send("", error));

    // A peer that writes past the bound by hand gets no receipt and its text goes nowhere.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, first.socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string flood(SingleInstance::kLongestMessage + 4096, 'f');
    std::size_t written = 0;
    while (written < flood.size()) {
        // MSG_NOSIGNAL turns a write to a closed socket into an error instead of SIGPIPE ending
        // the test.
        const ssize_t n = ::send(fd, flood.data() + written, flood.size() - written, MSG_NOSIGNAL);
        if (n <= 0) {
            break;  // the instance hung up on it
        }
        written += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char reply[8];
    // End of stream or an error, never a reply byte.
    EXPECT_LE(::recv(fd, reply, sizeof reply, 0), 0);
    ::close(fd);

    // The listener still takes well-formed messages after the flooding peer, and only this one
    // arrives.
    ASSERT_TRUE(second.send("after://flood", error)) << error;
    waitForMessages(1);
    EXPECT_EQ(received, std::vector<std::string>{"after://flood"});
}

TEST_F(SingleInstanceTest, ARuntimeFolderOpenToOthersIsNotUsed) {
    std::string error;
    ::chmod(folder.path().c_str(), 0755);
    const std::string chosen = SingleInstance::instanceFolder(error);
    // With the runtime folder at 0755 the choice falls back to a per-user folder under /tmp named
    // with the uid, whose mode is 0700.
    EXPECT_EQ(chosen, "/tmp/tavix-" + std::to_string(::getuid())) << error;
    struct stat info{};
    ASSERT_EQ(::lstat(chosen.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(SingleInstance::instanceFolder(error), folder.path());
}

}  // namespace
}  // namespace oskit
