#include "oskit/net/HttpSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TlsTestServer.h"

namespace oskit::net {
namespace {

// Collects one transfer's events and lets the test wait for its completion.
class WaitingDelegate : public TransferDelegate {
public:
    void didReceiveResponse(TransferId, const ResponseHead& received) override {
        std::lock_guard lock(mutex);
        ++heads;
        head = received;
    }
    bool didReceiveData(TransferId, const std::uint8_t* bytes, std::size_t size) override {
        std::lock_guard lock(mutex);
        body.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    }
    void didComplete(TransferId, TransferError received, const std::string&) override {
        std::lock_guard lock(mutex);
        error = received;
        ++completions;
        done.notify_all();
    }
    // A generous guard against hanging, not a timing expectation.
    bool wait() {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, std::chrono::seconds(20), [this] { return completions > 0; });
    }
    std::string field(const std::string& name) {
        for (const auto& [key, value] : head.fields) {
            if (strcasecmp(key.c_str(), name.c_str()) == 0) {
                return value;
            }
        }
        return {};
    }

    std::mutex mutex;
    std::condition_variable done;
    ResponseHead head;
    std::string body;
    int heads = 0;
    int completions = 0;
    TransferError error = TransferError::None;
};

class HttpSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavix::test::addHttpTestRoutes(server);
        server.server().Get("/two-fields", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Multi", "a");
            response.headers.emplace("X-Multi", "b");
            response.set_content(std::string(5000, 'z'), "text/plain");
        });
        ASSERT_TRUE(server.start());
    }

    std::shared_ptr<WaitingDelegate> run(HttpRequest request) {
        auto delegate = std::make_shared<WaitingDelegate>();
        session.start(std::move(request), delegate);
        EXPECT_TRUE(delegate->wait());
        return delegate;
    }

    tavix::test::TestHttpServer server;
    HttpSession session;
};

TEST_F(HttpSessionTest, DeliversOneHeadTheBodyAndOneCompletion) {
    auto delegate = run({.url = server.url("/two-fields")});
    EXPECT_EQ(delegate->error, TransferError::None);
    EXPECT_EQ(delegate->heads, 1);
    EXPECT_EQ(delegate->completions, 1);
    EXPECT_EQ(delegate->head.status, 200);
    // Repeated fields become one, as a platform URL response has them.
    EXPECT_EQ(delegate->field("X-Multi"), "a, b");
    // The body arrives decoded whatever encoding the server chose.
    EXPECT_EQ(delegate->body, std::string(5000, 'z'));
}

TEST_F(HttpSessionTest, RedirectsAreDeliveredNotFollowed) {
    auto delegate = run({.url = server.url("/redirect/302?to=/echo")});
    EXPECT_EQ(delegate->head.status, 302);
    EXPECT_EQ(delegate->field("Location"), "/echo");
}

TEST_F(HttpSessionTest, ABodyWithoutABodyRequestStillGetsItsHead) {
    auto delegate = run({.url = server.url("/etag"), .headers = {{"If-None-Match", tavix::test::kTestEtag}}});
    EXPECT_EQ(delegate->heads, 1);
    EXPECT_EQ(delegate->head.status, 304);
    EXPECT_TRUE(delegate->body.empty());
}

TEST_F(HttpSessionTest, StalledTransferTimesOutAndCancelEndsOne) {
    auto stalled = run({.url = server.url("/stall"), .idleTimeoutSeconds = 0.3});
    EXPECT_EQ(stalled->error, TransferError::TimedOut);

    auto cancelled = std::make_shared<WaitingDelegate>();
    TransferId id = session.start({.url = server.url("/stall")}, cancelled);
    session.cancel(id);
    ASSERT_TRUE(cancelled->wait());
    EXPECT_EQ(cancelled->error, TransferError::Cancelled);
    EXPECT_EQ(cancelled->completions, 1);
    // A finished id is ignored.
    session.cancel(id);
}

TEST_F(HttpSessionTest, RefusedPortAndOtherSchemesFail) {
    EXPECT_EQ(run({.url = "http://127.0.0.1:1/"})->error, TransferError::Failed);
    EXPECT_EQ(run({.url = "file:///etc/hostname"})->error, TransferError::Failed);
}

TEST_F(HttpSessionTest, EndingTheSessionCancelsWhatRuns) {
    auto delegate = std::make_shared<WaitingDelegate>();
    {
        HttpSession shortLived;
        shortLived.start({.url = server.url("/stall")}, delegate);
    }
    EXPECT_EQ(delegate->completions, 1);
    EXPECT_EQ(delegate->error, TransferError::Cancelled);
}

TEST(HttpSessionTls, PeerWithoutATrustedCertificateFails) {
    tavix::test::TlsTestServer tls;
    ASSERT_TRUE(tls.start());
    HttpSession session;
    auto delegate = std::make_shared<WaitingDelegate>();
    session.start({.url = tls.url("/")}, delegate);
    ASSERT_TRUE(delegate->wait());
    EXPECT_EQ(delegate->error, TransferError::Failed);
    EXPECT_EQ(delegate->heads, 0);
    EXPECT_TRUE(delegate->body.empty());
}

TEST(HttpSessionTls, TheSamePeerIsAcceptedWhenItsCertificateIsTheCaFile) {
    tavix::test::TlsTestServer tls;
    ASSERT_TRUE(tls.start());
    HttpSession session("TavixTlsTest", CookieStore::shared(), tls.certificatePath());
    auto delegate = std::make_shared<WaitingDelegate>();
    session.start({.url = tls.url("/")}, delegate);
    ASSERT_TRUE(delegate->wait());
    EXPECT_EQ(delegate->error, TransferError::None);
    EXPECT_EQ(delegate->head.status, 200);
    EXPECT_FALSE(delegate->body.empty());
}

}  // namespace
}  // namespace oskit::net
