#include "oskit/net/HttpSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "oskit/foundation/AsciiCase.h"
#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TlsTestServer.h"

namespace oskit::net {
namespace {

// Collects one transfer's events and lets the test wait for its completion.
class WaitingDelegate : public TransferDelegate {
public:
    void didReceiveResponse(TransferId, ResponseHead&& received) override {
        std::lock_guard lock(mutex);
        ++heads;
        head = std::move(received);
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
            if (equalsIgnoringAsciiCase(key, name)) {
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

// 33,000 distinct fields, near curl's cap on a head: every field arrives in order, and a repeated
// name (in other case) still joins the first one.
TEST_F(HttpSessionTest, AHeadOfManyFieldsArrivesWhole) {
    constexpr int kFields = 33000;
    // Four base-36 digits: short enough to stay under the cap, and sorted as they were made (the
    // server sends its fields in name order).
    auto nameOf = [](int i) {
        const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        std::string name(4, '0');
        for (int at = 3; at >= 0; --at, i /= 36) {
            name[at] = digits[i % 36];
        }
        return name;
    };
    std::vector<std::pair<std::string, std::string>> expected;
    server.server().Get("/many-fields", [&](const httplib::Request&, httplib::Response& response) {
        for (int i = 0; i < kFields; ++i) {
            response.headers.emplace(nameOf(i), "v");
        }
        for (int i = 35; i < kFields; i += 1000) {
            std::string upper = nameOf(i);
            upper[3] = asciiUpper(upper[3]);
            response.headers.emplace(upper, "w");
        }
        response.set_content("ok", "text/plain");
    });
    for (int i = 0; i < kFields; ++i) {
        expected.emplace_back(nameOf(i), (i - 35) % 1000 == 0 && i >= 35 ? "v, w" : "v");
    }

    auto delegate = run({.url = server.url("/many-fields")});
    ASSERT_EQ(delegate->error, TransferError::None);
    EXPECT_EQ(delegate->body, "ok");
    ASSERT_GE(delegate->head.fields.size(), expected.size());
    std::vector<std::pair<std::string, std::string>> received(delegate->head.fields.begin(),
                                                              delegate->head.fields.begin() + kFields);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(delegate->field("content-type"), "text/plain");
}

// Over plain http the session asks for gzip and deflate only, as browsers do (a server compressing
// brotli at its default level answers a small script tens of milliseconds late), and a compressed
// body still arrives decoded.
TEST_F(HttpSessionTest, PlainHttpAsksForGzipOrDeflateAndGetsTheBodyDecoded) {
    const std::string text(20000, 'a');
    server.server().Get("/compressed", [&](const httplib::Request& request, httplib::Response& response) {
        response.set_header("X-Asked", request.get_header_value("Accept-Encoding"));
        response.set_content(text, "text/javascript");
    });
    auto delegate = run({.url = server.url("/compressed")});
    ASSERT_EQ(delegate->error, TransferError::None);
    EXPECT_EQ(delegate->field("x-asked"), "gzip, deflate");
    EXPECT_EQ(delegate->field("content-encoding"), "gzip");
    EXPECT_EQ(delegate->body, text);
}

// Transfers run on handles that earlier ones used: nothing of an earlier request (method, body,
// fields) may go along with a later one.
TEST_F(HttpSessionTest, EachRequestSendsOnlyItsOwnMethodBodyAndFields) {
    struct Case {
        HttpRequest request;
        std::string method;
        std::string body;
        bool probe;
    };
    const std::string url = server.url("/echo");
    const Case cases[] = {
        {{.url = url, .method = "PUT", .headers = {{"X-Probe", "yes"}}, .body = "abc"}, "PUT", "abc", true},
        {{.url = url}, "GET", "", false},
        {{.url = url, .method = "POST", .body = "xy"}, "POST", "xy", false},
        {{.url = url, .method = "DELETE"}, "DELETE", "", false},
        {{.url = url, .method = "HEAD"}, "", "", false},
        {{.url = url}, "GET", "", false},
        {{.url = url, .headers = {{"X-Probe", "yes"}}}, "GET", "", true},
        {{.url = url}, "GET", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.method + " " + c.body);
        auto delegate = run(c.request);
        ASSERT_EQ(delegate->error, TransferError::None);
        EXPECT_EQ(delegate->head.status, 200);
        if (c.method.empty()) {
            EXPECT_TRUE(delegate->body.empty()) << delegate->body;
            continue;
        }
        EXPECT_NE(delegate->body.find("\"method\":\"" + c.method + "\""), std::string::npos) << delegate->body;
        EXPECT_NE(delegate->body.find("\"body\":\"" + c.body + "\""), std::string::npos) << delegate->body;
        EXPECT_EQ(delegate->body.find("X-Probe") != std::string::npos, c.probe) << delegate->body;
    }
}

// A GET's handle goes on to the next transfer with its options: a time limit of one must not stay.
TEST_F(HttpSessionTest, AnEarlierTransfersTimeLimitStaysWithIt) {
    const std::string slow = server.url("/slow?chunks=4&interval=100");
    EXPECT_EQ(run({.url = slow, .totalTimeoutSeconds = 0.1})->error, TransferError::TimedOut);
    auto next = run({.url = slow});
    EXPECT_EQ(next->error, TransferError::None);
    EXPECT_EQ(next->body.size(), 400u);
}

// Only the first few transfers running at once get the large receive buffer; the handles of a
// burst go on to later transfers, which may get the other size.
TEST_F(HttpSessionTest, HandlesGoOnBetweenReceiveBufferSizes) {
    std::vector<std::shared_ptr<WaitingDelegate>> burst;
    for (int i = 0; i < 12; ++i) {
        burst.push_back(std::make_shared<WaitingDelegate>());
        session.start({.url = server.url("/bytes?size=3000")}, burst.back());
    }
    for (const auto& delegate : burst) {
        ASSERT_TRUE(delegate->wait());
        EXPECT_EQ(delegate->body, tavix::test::testPayload(3000));
    }
    for (int i = 0; i < 3; ++i) {
        auto alone = run({.url = server.url("/bytes?size=300000")});
        EXPECT_EQ(alone->error, TransferError::None);
        EXPECT_EQ(alone->body, tavix::test::testPayload(300000));
    }
}

TEST_F(HttpSessionTest, ATransferItsDelegateRefusesFailsUnsent) {
    std::atomic<int> requests{0};
    server.server().Get("/counted", [&requests](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("counted", "text/plain");
    });
    class RefusingDelegate : public WaitingDelegate {
    public:
        bool willStart(TransferId, std::string& error) override {
            error = "nowhere to put the body";
            return false;
        }
    };
    auto refused = std::make_shared<RefusingDelegate>();
    session.start({.url = server.url("/counted")}, refused);
    ASSERT_TRUE(refused->wait());
    EXPECT_EQ(refused->error, TransferError::Failed);
    EXPECT_EQ(refused->heads, 0);

    // The next transfer of the session is sent as usual; the refused one never was.
    auto next = run({.url = server.url("/counted")});
    EXPECT_EQ(next->error, TransferError::None);
    EXPECT_EQ(next->body, "counted");
    EXPECT_EQ(requests.load(), 1);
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
