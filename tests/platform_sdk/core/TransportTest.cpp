/*
 * Checks the SDK's HTTP layer against FakePlatformServer. It covers the endpoint table and URLs
 * built from settings, NetWorkManager's encoded POST, QZNSdpNetTool's form requests, the older
 * gzip-reading QZNNetTool, time-outs, plain-HTTP refusal, certificate checks and signed web pages.
 * Outcome records what a request's success and failure blocks received. The Transport fixture
 * starts the server and installs its settings. Its helpers run the loop until a block fires, then
 * a further 0.05 s, so a wrong second call is counted.
 */
#include <chrono>

#include "oskit/foundation/Md5.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNNetTool.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/qznLFCGzipUtillity.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"
#include "tests/support/platform/FakePlatformServer.h"

namespace {

using oskit::Value;
using oskit::net::HttpError;
using tavix::test::FakePlatformServer;

// What one request's blocks received.
struct Outcome {
    bool done = false;
    bool succeeded = false;
    Value reply;
    HttpError error;
    // Counts calls of either block, so tests can require that exactly one block ran, once.
    int calls = 0;

    std::function<void(const Value&)> success() {
        return [this](const Value& received) {
            succeeded = true;
            reply = received;
            done = true;
            ++calls;
        };
    }
    std::function<void(const HttpError&)> failure() {
        return [this](const HttpError& received) {
            error = received;
            done = true;
            ++calls;
        };
    }
};

class Transport : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(server.start());
        DVSettings settings = server.settings();
        // Kept short so the 5 s stall below ends in a time-out quickly.
        settings.encodedRequestTimeout = 0.4;
        DVSettings::setCurrent(settings);
    }

    // Sends through the encoded transport, addressed by table path rather than full URL.
    Outcome encoded(const std::string& path, const Value& parameters) {
        Outcome outcome;
        NetWorkManager::sharedInstance().PostCouponURL(path, parameters, outcome.success(), outcome.failure());
        return finished(outcome);
    }

    // Sends through the form transport, addressed by full URL, with POST unless another method is
    // given.
    Outcome form(const std::string& url, const Value& parameters, int method = QZNSdpNetTool::Post) {
        Outcome outcome;
        QZNSdpNetTool::sharedTool().requestWithURLString(url, parameters, method, outcome.success(), outcome.failure());
        return finished(outcome);
    }

    Outcome& finished(Outcome& outcome) {
        // runUntil returns false if no block fires in time, which fails the test here.
        EXPECT_TRUE(runUntil([&] { return outcome.done; }));
        settle();
        return outcome;
    }

    // Lets a second, wrong call of a block show up.
    void settle() { runUntil([] { return false; }, 0.05); }

    FakePlatformServer server;
};

TEST_F(Transport, EndpointTableJoinsPathsToTheSettingsOrigin) {
    // The 65 paths are numbered 7 to 71 with no gaps, in a table of 71 entries.
    EXPECT_EQ(DVEndpoints::paths().size(), 65u);
    EXPECT_EQ(DVEndpoints::table().size(), 71u);
    EXPECT_EQ(DVEndpoints::table()[0], "4");
    EXPECT_EQ(DVEndpoints::paths().front().number, 7);
    EXPECT_EQ(DVEndpoints::paths().back().number, 71);
    for (std::size_t i = 0; i < DVEndpoints::paths().size(); ++i) {
        EXPECT_EQ(DVEndpoints::paths()[i].number, static_cast<int>(i) + 7);
    }
    // A URL is the settings origin, then "/sdkapicoupon2/", then the path.
    EXPECT_EQ(DVEndpoints::urlFor(DVPath::kPasswordLogin), server.origin() + "/sdkapicoupon2/login/dologin");

    // reset restores the default settings, on which the base URL, host scheme and box page are
    // built.
    DVSettings::reset();
    EXPECT_EQ(DVEndpoints::baseURL(), "https://sdk.dolvex.com/sdkapicoupon2/");
    EXPECT_EQ(DVEndpoints::hostScheme(), "sdk.dolvex.com://");
    EXPECT_EQ(DVEndpoints::boxPage(), "https://sdk.dolvex.com/divevuv/welcome/box");
    DVSettings::setCurrent(DVSettings::fromDictionary(Value::dictionary({{"PlatformOrigin", "http://10.0.0.2:8080/"}})));
    // The origin's trailing slash is not doubled. hostScheme uses the host without its port.
    EXPECT_EQ(DVEndpoints::urlFor(DVPath::kSdkInfo), "http://10.0.0.2:8080/sdkapicoupon2/Service/getkefu");
    EXPECT_EQ(DVEndpoints::hostScheme(), "10.0.0.2://");
    // An origin that is no origin keeps the default.
    EXPECT_EQ(DVSettings::fromDictionary(Value::dictionary({{"PlatformOrigin", "sdk.example/path?x"}})).platformOrigin,
              "https://sdk.dolvex.com");

    // Each path carries its transport kind; an unknown path gives null.
    EXPECT_EQ(DVEndpoints::find("login/dologin")->transport, DVTransport::Encoded);
    EXPECT_EQ(DVEndpoints::find("Sdkhome/yzm")->transport, DVTransport::Form);
    EXPECT_EQ(DVEndpoints::find("User/yinsi")->transport, DVTransport::WebPage);
    EXPECT_EQ(DVEndpoints::find("nope"), nullptr);
}

TEST_F(Transport, EncodedPostSendsTheEncodedBodyAndDecodesTheReply) {
    server.reply(DVPath::kPasswordLogin, Value::dictionary({{"z", 1}, {"b", "player"}, {"x", "登录成功"}}));
    const Value parameters = Value::dictionary({{"z", "player"}, {"b", "secret"}, {"c", "3"}, {"d", "中文游戏"}});
    Outcome outcome = encoded(DVPath::kPasswordLogin, parameters);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.calls, 1);
    // isSuccess is told which key holds the status, here "z".
    EXPECT_TRUE(DVReply::isSuccess(outcome.reply, "z"));
    EXPECT_EQ(outcome.reply["x"].string(), "登录成功");

    auto seen = server.received(DVPath::kPasswordLogin);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The encoded body is sent as text/html; the server decoded it back to exactly the parameters
    // given.
    EXPECT_EQ(seen[0].header("Content-Type"), "text/html");
    EXPECT_TRUE(seen[0].decoded);
    EXPECT_EQ(seen[0].parameters, parameters);
}

TEST_F(Transport, EncodedPostReportsServerAndTransportFailures) {
    // A server error with an encoded body still reaches success, with the decoded body.
    server.reply(DVPath::kRegister, Value::dictionary({{"z", 0}, {"d", "用户名已存在"}}), 500);
    Outcome refused = encoded(DVPath::kRegister, Value::dictionary({{"z", "a"}}));
    ASSERT_TRUE(refused.succeeded);
    EXPECT_EQ(refused.reply["d"].string(), "用户名已存在");

    // A server error page, or a body that is no encoded reply: success with nothing, whose status
    // reads 0, so the builders take their failure road.
    server.replyRaw(DVPath::kLogout, 500, "text/html", "<h1>Internal Server Error</h1>");
    Outcome page = encoded(DVPath::kLogout, Value::dictionary({{"z", "a"}}));
    ASSERT_TRUE(page.succeeded);
    EXPECT_TRUE(page.reply.isAbsent());
    EXPECT_EQ(DVReply::status(page.reply, "z"), 0);
    server.replyRaw(DVPath::kOnlineTime, 200, "text/html", "garbage");
    EXPECT_TRUE(encoded(DVPath::kOnlineTime, Value::dictionary({{"n", "a"}})).reply.isAbsent());

    // A dropped connection reports connection lost to the failure block, once.
    server.closeConnection(DVPath::kSetRole);
    Outcome closed = encoded(DVPath::kSetRole, Value::dictionary({{"z", "a"}}));
    EXPECT_FALSE(closed.succeeded);
    EXPECT_EQ(closed.error.code, oskit::net::URLErrorNetworkConnectionLost);
    EXPECT_EQ(closed.calls, 1);

    // The 5 s stall exceeds the 0.4 s encoded time-out, so the request fails as timed out.
    server.stall(DVPath::kSdkInfo, 5, Value::dictionary({{"code", 1}}));
    Outcome late = encoded(DVPath::kSdkInfo, Value::dictionary({{"x", "ios"}}));
    EXPECT_FALSE(late.succeeded);
    EXPECT_EQ(late.error.code, oskit::net::URLErrorTimedOut);

    // An empty reply carries no bytes: failure.
    server.replyRaw(DVPath::kLoginNotice, 200, "text/html", "");
    EXPECT_EQ(encoded(DVPath::kLoginNotice, Value::dictionary({{"z", "a"}})).error.code,
              oskit::net::URLErrorZeroByteResource);

    DVSettings settings = DVSettings::current();
    // Nothing listens on port 1, so the connection is refused.
    settings.platformOrigin = "http://127.0.0.1:1";
    DVSettings::setCurrent(settings);
    EXPECT_EQ(encoded(DVPath::kLogout, Value::dictionary({{"z", "a"}})).error.code,
              oskit::net::URLErrorCannotConnectToHost);
}

// A reply that trickles (a byte every 50 ms, under the idle time-out) ends at the total time-out
// on both transports: the login spinner and the payment button get their failure.
TEST_F(Transport, TricklingRepliesEndAtTheTotalTimeOut) {
    DVSettings settings = DVSettings::current();
    // The total limit of 0.6 s is far below the 5 s trickle.
    settings.maxRequestSeconds = 0.6;
    DVSettings::setCurrent(settings);
    FakePlatformServer::Reply trickle;
    trickle.kind = FakePlatformServer::Reply::Kind::Trickle;
    trickle.delaySeconds = 5;
    server.reply(DVPath::kPasswordLogin, trickle);
    server.reply(DVPath::kSmsCode, trickle);
    const auto start = std::chrono::steady_clock::now();
    Outcome login = encoded(DVPath::kPasswordLogin, Value::dictionary({{"z", "player"}}));
    Outcome sms = form(DVEndpoints::urlFor(DVPath::kSmsCode), Value::dictionary({{"a", "13800000000"}}));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(login.succeeded);
    EXPECT_EQ(login.error.code, oskit::net::URLErrorTimedOut);
    EXPECT_FALSE(sms.succeeded);
    EXPECT_EQ(sms.error.code, oskit::net::URLErrorTimedOut);
    // The two requests run one after the other; each must stop near the 0.6 s limit, so together
    // they finish well under 3 s.
    EXPECT_LT(seconds, 3.0);
}

TEST_F(Transport, PlainHttpIsRefusedUnlessTheSettingAllowsIt) {
    server.reply(DVPath::kPasswordLogin, Value::dictionary({{"z", 1}}));
    server.reply(DVPath::kSmsCode, Value::dictionary({{"a", 1}}));
    DVSettings settings = server.settings();
    // The server origin is http, so with plain HTTP disallowed both transports fail before
    // sending, and the server records nothing.
    settings.allowPlainHttp = false;
    DVSettings::setCurrent(settings);
    EXPECT_EQ(encoded(DVPath::kPasswordLogin, Value::dictionary({{"b", "secret"}})).error.code,
              oskit::net::URLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(form(DVEndpoints::urlFor(DVPath::kSmsCode), Value::dictionary({{"sj", "1"}})).error.code,
              oskit::net::URLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(Transport, TheDefaultSchemeIsHttpsWithTheServersCertificateVerified) {
    FakePlatformServer tls(true);
    ASSERT_TRUE(tls.start());
    tls.reply(DVPath::kPasswordLogin, Value::dictionary({{"z", 1}}));
    DVSettings settings = tls.settings();
    // The TLS server's settings default to https with plain HTTP disallowed.
    EXPECT_FALSE(settings.allowPlainHttp);
    EXPECT_EQ(settings.platformOrigin.substr(0, 8), "https://");
    DVSettings::setCurrent(settings);
    EXPECT_TRUE(DVReply::isSuccess(encoded(DVPath::kPasswordLogin, Value::dictionary({{"b", "secret"}})).reply, "z"));
    EXPECT_EQ(tls.received(DVPath::kPasswordLogin).at(0).parameters["b"].string(), "secret");

    // Without the CA file the server certificate cannot be verified; the request fails, and the
    // count stays at 1 from the first request.
    settings.caFile.clear();
    DVSettings::setCurrent(settings);
    EXPECT_EQ(encoded(DVPath::kPasswordLogin, Value::dictionary({{"b", "secret"}})).error.code,
              oskit::net::URLErrorServerCertificateUntrusted);
    EXPECT_EQ(tls.count(DVPath::kPasswordLogin), 1u);
}

TEST_F(Transport, FormRequestsPostFieldsAndReadPlainJson) {
    server.reply(DVPath::kSmsCode, Value::dictionary({{"a", "1"}, {"b", "验证码已发送"}}));
    Outcome sent = form(DVEndpoints::urlFor(DVPath::kSmsCode),
                        Value::dictionary({{"sj", "13800000000"}, {"username", "张三"}, {"type", "8"}}));
    ASSERT_TRUE(sent.succeeded);
    EXPECT_TRUE(DVReply::isSuccess(sent.reply, "a"));
    auto seen = server.received(DVPath::kSmsCode);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].parameters["username"].string(), "张三");
    // Fields are sent sorted by name, and the UTF-8 text is percent-encoded.
    EXPECT_EQ(seen[0].body, "sj=13800000000&type=8&username=%E5%BC%A0%E4%B8%89");

    // GET puts the fields in the query; a method other than 0 and 1 sends nothing.
    server.reply(DVPath::kMessageList, Value::dictionary({{"a", 1}, {"c", Value::array({})}}));
    EXPECT_TRUE(form(DVEndpoints::urlFor(DVPath::kMessageList), Value::dictionary({{"p", "2"}}), QZNSdpNetTool::Get)
                    .succeeded);
    EXPECT_EQ(server.received(DVPath::kMessageList)[0].method, "GET");
    // Method 2 is neither GET nor POST: no block runs and no request is sent, so the count stays
    // at the single GET.
    bool called = false;
    QZNSdpNetTool::sharedTool().requestWithURLString(
        DVEndpoints::urlFor(DVPath::kMessageList), Value(), 2, [&](const Value&) { called = true; },
        [&](const HttpError&) { called = true; });
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(server.count(DVPath::kMessageList), 1u);
}

TEST_F(Transport, FormFailuresAreLoggedAndPassedOn) {
    const struct {
        const char* name;
        int status;
        const char* type;
        const char* body;
        long code;
    } cases[] = {
        {"server error", 500, "application/json", R"({"a":0})", oskit::net::URLErrorBadServerResponse},
        {"not json", 200, "application/json", "<html>", oskit::net::CocoaErrorPropertyListReadCorrupt},
        {"html type accepted", 200, "text/html", R"({"a":1})", 0},
        {"plain text refused", 200, "text/plain", R"({"a":1})", oskit::net::URLErrorCannotDecodeContentData},
    };
    for (const auto& row : cases) {
        server.replyRaw(DVPath::kCouponList, row.status, row.type, row.body);
        Outcome outcome = form(DVEndpoints::urlFor(DVPath::kCouponList), Value::dictionary({{"p", 1}}));
        EXPECT_EQ(outcome.calls, 1) << row.name;
        EXPECT_EQ(outcome.succeeded, row.code == 0) << row.name;
        if (row.code != 0) {
            EXPECT_EQ(outcome.error.code, row.code) << row.name;
        }
    }
    EXPECT_TRUE(logged("error = Error Domain="));

    server.closeConnection(DVPath::kCouponList);
    Outcome closed;
    // PostWithURLString takes a table path rather than a full URL.
    QZNSdpNetTool::sharedTool().PostWithURLString(DVPath::kCouponList, Value::dictionary({{"p", 1}}), closed.success(),
                                                  closed.failure());
    finished(closed);
    EXPECT_EQ(closed.error.code, oskit::net::URLErrorNetworkConnectionLost);
}

TEST_F(Transport, TheOlderToolPostsEncodedAndReadsGzippedJson) {
    // Its replies are gzip'ed JSON without scrambling.
    server.replyWith(DVPath::kSdkInfo, [](const FakePlatformServer::Received&) {
        FakePlatformServer::Reply reply;
        reply.kind = FakePlatformServer::Reply::Kind::Raw;
        reply.contentType = "text/html";
        // The body is gzipped JSON sent as text/html, and the tool decompresses and parses it.
        reply.body = *qznLFCGzipUtillity::gzipData(R"({"code":1,"data":{"url":""}})");
        return reply;
    });
    auto tool = QZNNetTool::sharedInstance();
    EXPECT_EQ(tool, QZNNetTool::sharedInstance());
    Outcome outcome;
    tool->POST(DVEndpoints::urlFor(DVPath::kSdkInfo), Value::dictionary({{"x", "ios"}}), outcome.success(),
               outcome.failure());
    finished(outcome);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.reply["code"].intValue(), 1);
    // The request body this tool sends is encoded, the same as NetWorkManager's.
    EXPECT_TRUE(server.received(DVPath::kSdkInfo)[0].decoded);
    EXPECT_TRUE(logged("*********************请求开始*********************"));

    server.closeConnection(DVPath::kSdkInfo);
    Outcome closed;
    tool->POST(DVEndpoints::urlFor(DVPath::kSdkInfo), Value::dictionary({{"x", "ios"}}), closed.success(),
               closed.failure());
    finished(closed);
    EXPECT_FALSE(closed.succeeded);
    EXPECT_EQ(closed.error.code, oskit::net::URLErrorNetworkConnectionLost) << closed.error.description;
    EXPECT_TRUE(logged("失败信息: Error Domain=NSURLErrorDomain Code=-1005"));
    // After distroyInstance, the next sharedInstance call builds a new tool.
    QZNNetTool::distroyInstance();
    EXPECT_NE(tool, QZNNetTool::sharedInstance());
}

TEST_F(Transport, WebPagesCheckTheirSign) {
    // The fake server serves the web pages of the table and checks their sign.
    const std::string good = "username=u1&appkey=" + server.settings().webPageKey + "&logintime=100";
    // The port is the part of the origin after its last colon.
    httplib::Client client("127.0.0.1", std::stoi(server.origin().substr(server.origin().rfind(':') + 1)));
    auto signedPage = client.Get("/sdkapicoupon2/User/yinsi?username=u1&logintime=100&sign=" + oskit::md5Hex(good));
    ASSERT_TRUE(signedPage);
    EXPECT_EQ(signedPage->status, 200);
    // A wrong sign gets 403, and the server records the request as unsigned.
    auto forged = client.Get("/sdkapicoupon2/User/yinsi?username=u1&logintime=100&sign=00");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    EXPECT_FALSE(server.received(DVPath::kPrivacyPage).back().signatureValid);
}

}  // namespace
