/*
 * Exercises HttpClient against a local TestHttpServer that has the shared test routes plus three
 * added in SetUp. The /json route answers with the body, content type and status sent to it as
 * form parameters, /wait stalls for three seconds, and /cut declares 100 bytes but sends only
 * four. The run helper starts a dataTask and spins the fixture's RunLoop with runUntil until the
 * completion arrives, checking that the completion ran on the test's own thread. The tests cover
 * form and JSON request encoding, how each response serializer maps statuses and content types to
 * error codes, transport failures, cancellation, a destroyed client and TLS verification.
 */
#include "oskit/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TlsTestServer.h"

namespace oskit::net {
namespace {

// Runs the loop until the completion came (a guard against hanging, not a timing expectation).
template <typename Predicate>
bool runUntil(RunLoop& loop, Predicate done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        loop.runOnce(0.02);
    }
    // done is checked once more after the deadline, so a completion that arrived during the last
    // pass still counts.
    return done();
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavix::test::addHttpTestRoutes(server);
        server.server().Post("/json", [](const httplib::Request& request, httplib::Response& response) {
            // The reply, type and status all come from the request's form parameters; stoi throws
            // if status is missing or not a number.
            response.set_content(request.get_param_value("reply"), request.get_param_value("type"));
            response.status = std::stoi(request.get_param_value("status"));
        });
        server.server().Get("/wait", [this](const httplib::Request&, httplib::Response& response) {
            // Holds this handler for 3 s, well past the 0.3 s idle timeout that the transport test
            // sets.
            server.pause(std::chrono::milliseconds(3000));
            response.set_content("late", "text/plain");
        });
        server.server().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(100, "application/json", [](size_t, size_t, httplib::DataSink& sink) {
                // Writes four of the 100 declared bytes, then returns false to end the provider,
                // so the body stops short.
                sink.write("{\"a\"", 4);
                return false;
            });
        });
        ASSERT_TRUE(server.start());
    }

    HttpClient::Result run(HttpClient& client, HttpRequest request) {
        HttpClient::Result seen;
        bool done = false;
        std::thread::id thread;
        client.dataTask(std::move(request), [&](HttpClient::Result& result) {
            seen = result;
            done = true;
            thread = std::this_thread::get_id();
        });
        EXPECT_TRUE(runUntil(loop, [&] { return done; }));
        // The completion must run on the thread that spins the loop, not on some other thread.
        EXPECT_EQ(thread, std::this_thread::get_id());
        return seen;
    }

    HttpRequest post(const std::string& reply, const std::string& type, int status) {
        RequestSerializer form;
        // The form serializer puts reply, type and status into the POST body, for the /json route
        // to read back.
        return *form.request("POST", server.url("/json"),
                             Value::dictionary({{"reply", reply}, {"type", type}, {"status", status}}));
    }

    tavix::test::TestHttpServer server;
    RunLoop loop;
};

TEST_F(HttpClientTest, FormPostSendsSortedEscapedPairsAndTheDefaultFields) {
    HttpClient client(loop);
    client.responseSerializer = ResponseSerializer(ResponseSerializer::Kind::Json);
    Value echo;
    bool done = false;
    const Value parameters = Value::dictionary({{"z", "中 &=+"}, {"a", 1}, {"m", Value::array({"x", "y"})},
                                                {"d", Value::dictionary({{"k", "v"}})}, {"n", Value::null()}});
    client.POST(server.url("/echo"), parameters, [&](const Value& object) { echo = object; done = true; },
                [&](const HttpError& error) { ADD_FAILURE() << error.description; done = true; });
    ASSERT_TRUE(runUntil(loop, [&] { return done; }));
    // The keys come out sorted as a, d, m, n, z. The nested dictionary becomes d[k], the array
    // repeats m[], and the null leaves a bare n. The UTF-8 bytes of 中, along with the space, &, =
    // and +, are percent-escaped.
    EXPECT_EQ(echo["body"].string(), "a=1&d%5Bk%5D=v&m%5B%5D=x&m%5B%5D=y&n&z=%E4%B8%AD%20%26%3D%2B");
    EXPECT_EQ(echo["headers"]["Content-Type"].string(), "application/x-www-form-urlencoded");
    EXPECT_FALSE(echo["headers"]["User-Agent"].string().empty());
    // Accept-Language must carry at least one entry weighted ;q=1.
    EXPECT_NE(echo["headers"]["Accept-Language"].string().find(";q=1"), std::string::npos);
}

TEST_F(HttpClientTest, JsonBodiesAndGetQueries) {
    RequestSerializer json(RequestSerializer::Kind::Json);
    auto request = json.request("POST", server.url("/echo"), Value::dictionary({{"k", "中"}, {"n", 2}}));
    ASSERT_TRUE(request);
    // The JSON serializer writes 中 as raw UTF-8, not as an escape.
    EXPECT_EQ(request->body, R"({"k":"中","n":2})");
    HttpClient client(loop);
    client.responseSerializer = ResponseSerializer(ResponseSerializer::Kind::Json);
    HttpClient::Result posted = run(client, *request);
    EXPECT_EQ(posted.object["headers"]["Content-Type"].string(), "application/json");

    auto get = RequestSerializer().request("GET", server.url("/echo?x=1"), Value::dictionary({{"q", "a b"}}));
    ASSERT_TRUE(get);
    // A GET appends its parameters after the query already in the URL, with the space escaped as
    // %20, and sends no body.
    EXPECT_EQ(get->url, server.url("/echo?x=1&q=a%20b"));
    EXPECT_TRUE(get->body.empty());
    EXPECT_EQ(run(client, *get).object["target"].string(), "/echo?x=1&q=a%20b");

    HttpError error;
    // A data value cannot be put into JSON, so no request is made, and the error carries the
    // property-list corrupt code.
    EXPECT_FALSE(json.request("POST", "http://x/", Value::dictionary({{"d", Value::data("x")}}), &error));
    EXPECT_EQ(error.code, CocoaErrorPropertyListReadCorrupt);
}

TEST_F(HttpClientTest, ResponseChecksGiveThePlatformsErrors) {
    HttpClient json(loop);
    json.responseSerializer = ResponseSerializer(ResponseSerializer::Kind::Json);
    HttpClient data(loop);
    // This client keeps the default serializer kind but accepts only text/html.
    data.responseSerializer.acceptableContentTypes = {"text/html"};

    const struct {
        const char* name;
        const char* reply;
        const char* type;
        int status;
        long jsonCode;  // 0: no error
        bool jsonObject;
        long dataCode;
    } cases[] = {
        {"good json", R"({"a":1})", "application/json; charset=utf-8", 200, 0, true, URLErrorCannotDecodeContentData},
        {"server error with json", R"({"a":1})", "application/json", 500, URLErrorBadServerResponse, true,
         URLErrorBadServerResponse},
        {"not json", "<html>", "application/json", 200, CocoaErrorPropertyListReadCorrupt, false,
         URLErrorCannotDecodeContentData},
        {"refused type", R"({"a":1})", "text/plain", 200, URLErrorCannotDecodeContentData, false,
         URLErrorCannotDecodeContentData},
        {"html page", "<p>", "text/html", 200, URLErrorCannotDecodeContentData, false, 0},
        {"blank body", " ", "application/json", 200, 0, false, URLErrorCannotDecodeContentData},
    };
    for (const auto& row : cases) {
        HttpClient::Result parsed = run(json, post(row.reply, row.type, row.status));
        // A result with no error reads as code 0, which matches the table's 0 for no error.
        EXPECT_EQ(parsed.error ? parsed.error->code : 0, row.jsonCode) << row.name;
        EXPECT_EQ(parsed.object.isDictionary(), row.jsonObject) << row.name;
        HttpClient::Result raw = run(data, post(row.reply, row.type, row.status));
        EXPECT_EQ(raw.error ? raw.error->code : 0, row.dataCode) << row.name;
        // The data kind passes the bytes on whatever the checks said.
        EXPECT_EQ(raw.object.bytes(), row.reply) << row.name;
        EXPECT_EQ(raw.response.statusCode, row.status) << row.name;
    }
    HttpClient::Result failed = run(json, post("{}", "application/json", 503));
    ASSERT_TRUE(failed.error);
    // A 503 with an acceptable JSON body still fails, and the description names the status.
    EXPECT_EQ(failed.error->description, "Request failed: service unavailable (503)");
    EXPECT_EQ(failed.error->statusCode, 503);
}

TEST_F(HttpClientTest, TransportFailuresGiveTheirCodesAndNoObject) {
    HttpClient client(loop);
    HttpRequest slow{.url = server.url("/wait")};
    // An idle timeout of 0.3 s against /wait's 3 s pause.
    slow.idleTimeoutSeconds = 0.3;
    EXPECT_EQ(run(client, slow).error->code, URLErrorTimedOut);

    // The short body from /cut ends as a lost connection, and no object is built from the four
    // bytes received.
    HttpClient::Result cut = run(client, {.url = server.url("/cut")});
    ASSERT_TRUE(cut.error);
    EXPECT_EQ(cut.error->code, URLErrorNetworkConnectionLost);
    EXPECT_TRUE(cut.object.isAbsent());

    // Port 1 on loopback is expected to have nothing listening, so the connection is refused.
    EXPECT_EQ(run(client, {.url = "http://127.0.0.1:1/"}).error->code, URLErrorCannotConnectToHost);
    // An ftp scheme is refused as a bad URL.
    EXPECT_EQ(run(client, {.url = "ftp://127.0.0.1/"}).error->code, URLErrorBadURL);

    client.maxResponseBytes = 1000;
    // A 5000-byte body exceeds the 1000-byte limit.
    EXPECT_EQ(run(client, {.url = server.url("/bytes?size=5000")}).error->code, URLErrorDataLengthExceedsMaximum);
}

TEST_F(HttpClientTest, CancelReportsCancelledAndAGoneClientReportsNothing) {
    HttpClient client(loop);
    HttpClient::Result seen;
    bool done = false;
    const TransferId id = client.dataTask({.url = server.url("/silent")}, [&](HttpClient::Result& result) {
        seen = result;
        done = true;
    });
    // The task is cancelled before the loop has run at all; the completion still comes, with the
    // cancelled code.
    client.cancel(id);
    ASSERT_TRUE(runUntil(loop, [&] { return done; }));
    EXPECT_EQ(seen.error->code, URLErrorCancelled);

    bool called = false;
    {
        // Both the started task and the queued failLater belong to a client that is destroyed at
        // the end of this block, so neither completion may ever run.
        HttpClient gone(loop);
        gone.dataTask({.url = server.url("/bytes?size=10")}, [&](HttpClient::Result&) { called = true; });
        gone.failLater(HttpError::url(URLErrorUnknown), [&](HttpClient::Result&) { called = true; });
    }
    // The condition is never true, so the loop runs the full 0.3 s before called is checked.
    runUntil(loop, [] { return false; }, 0.3);
    EXPECT_FALSE(called);
}

TEST(HttpClientTls, PeersAreVerifiedAgainstTheSystemOrTheGivenCertificates) {
    tavix::test::TlsTestServer tls;
    ASSERT_TRUE(tls.start());
    RunLoop loop;
    const auto fetch = [&](HttpClient& client, HttpRequest request) {
        HttpClient::Result seen;
        bool done = false;
        client.dataTask(std::move(request), [&](HttpClient::Result& result) {
            seen = result;
            done = true;
        });
        EXPECT_TRUE(runUntil(loop, [&] { return done; }));
        return seen;
    };
    HttpClient untrusting(loop);
    // A client with no certificate file refuses the test server's certificate as untrusted.
    HttpClient::Result refused = fetch(untrusting, {.url = tls.url("/")});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, URLErrorServerCertificateUntrusted);

    // Trust given at construction covers every request of that client, while caFile on a request
    // lets that one request succeed on the otherwise untrusting client.
    HttpClient trusting(loop, tls.certificatePath());
    EXPECT_FALSE(fetch(trusting, {.url = tls.url("/")}).error);
    HttpRequest perRequest{.url = tls.url("/")};
    perRequest.caFile = tls.certificatePath();
    EXPECT_FALSE(fetch(untrusting, perRequest).error);
}

}  // namespace
}  // namespace oskit::net
