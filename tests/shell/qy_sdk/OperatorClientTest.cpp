/*
 * Drives QYNetWorkManager's post against a loopback FakeOperatorServer and checks each request's
 * wire form, signing, escaping and logging, and how replies and transport failures reach the
 * success or failure block. The OperatorClient fixture wraps one post and runs the loop until a
 * block fires. It then keeps the loop running briefly so that a second block call would be
 * counted, and returns an Outcome holding what the blocks received. Tests change settings with
 * QYSettings::setCurrent before posting and expect later posts to use them. The static helpers
 * buildParams, loggedParams, convertToJsonData and replaceUnicode are checked directly, and a last
 * group checks the fake server's own demo replies and refusals.
 */
#include "oskit/app/DeviceFacts.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/QYPaths.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"

namespace {

using oskit::Value;
using oskit::net::HttpError;
using tavix::test::FakeOperatorServer;

// What one request's blocks received.
struct Outcome {
    // Both blocks increment this; post expects it to end at exactly 1.
    int calls = 0;
    bool succeeded = false;
    // Only the success block sets this, so it stays empty when the failure block ran.
    std::optional<ServerReply> reply;
    // Only the failure block sets error and partial; partial keeps whatever value that block was
    // handed beside the error.
    HttpError error;
    Value partial;
};

class OperatorClient : public OperatorServerTest {
protected:
    // The blocks capture outcome by reference, so it must outlive them; the runUntil calls below
    // keep this frame alive until they have run.
    Outcome post(const std::string& path, const Value& body) {
        Outcome outcome;
        QYNetWorkManager::shareManager().post(
            path, body,
            [&](const ServerReply& reply) {
                ++outcome.calls;
                outcome.succeeded = true;
                outcome.reply = reply;
            },
            [&](const HttpError& error, const Value& partial) {
                ++outcome.calls;
                outcome.error = error;
                outcome.partial = partial;
            });
        // Fails the test if neither block runs before runUntil gives up.
        EXPECT_TRUE(runUntil([&] { return outcome.calls > 0; }));
        // Lets a second, wrong call of a block show up.
        runUntil([] { return false; }, 0.05);
        // A request that calls both blocks, or one block twice, shows up here as 2 or more.
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }
};

// A successful init, end to end: the reply's data reaches the success block, and the server saw
// one POST whose body is the dictionary's JSON, whose query signature checks under the server's
// key, and whose net parameter is the stored net mode.
TEST_F(OperatorClient, ARequestIsASignedJsonPostThatTheServerAccepts) {
    server.reply("/v1/game/init",
                 FakeOperatorServer::envelope(1, "ok", Value::dictionary({{"gameid", "3688"}})));
    // Stored before the post so that the query's net parameter can be compared with it.
    PreservationData::saveNSStringValueWith("WIFI", PreservationData::kNetMode);
    const Outcome outcome = post(QYPath::kGameInit, Value::dictionary({{"info", "{}"}}));
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_TRUE(outcome.reply->isSuccess());
    EXPECT_EQ(outcome.reply->data()["gameid"], Value("3688"));

    const auto received = server.received("/v1/game/init");
    ASSERT_EQ(received.size(), 1u);
    const auto& request = received[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"info":"{}"})");
    EXPECT_TRUE(request.signatureValid);
    // The first pair follows the "?" directly.
    EXPECT_EQ(request.rawQuery.rfind("gameid=3688&plat=3&", 0), 0u);
    EXPECT_EQ(request.parameters["net"], Value("WIFI"));
}

// The stored values hold blanks, plus, slash, equals, ampersand, percent, hash and non-ASCII text.
// The query must percent-escape all of them, while the server still finds the signature valid and
// reads each value back unchanged after unescaping.
TEST_F(OperatorClient, ValuesAreEscapedOnTheWireAndSignedRaw) {
    // A device whose name holds a blank, a token and a channel value with URL punctuation.
    oskit::DeviceFacts facts = oskit::DeviceFacts::current();
    // The test expects this model identifier to reach the server as "iPhone 8", the blank-holding
    // name checked below.
    facts.model = "iPhone10,4";
    oskit::DeviceFacts::setCurrent(facts);
    PreservationData::saveNSStringValueWith("a+b/c=d&e f", PreservationData::kToken);
    PreservationData::saveNSStringValueWith("无服务", PreservationData::kNetMode);
    // customChannel is a callable read when a request is built; its value holds characters that
    // would split a query if left raw.
    SDKCategory::shareSingle().customChannel = [] { return Value("x%y#z?"); };

    ASSERT_TRUE(post(QYPath::kUploadRole, Value::dictionary({{"role_name", "Ice Queen"}})).succeeded);
    const auto request = server.received("/v1/game/upRole").at(0);
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(request.parameters["model"], Value("iPhone 8"));
    EXPECT_EQ(request.parameters["token"], Value("a+b/c=d&e f"));
    EXPECT_EQ(request.parameters["net"], Value("无服务"));
    EXPECT_EQ(request.parameters["customchl"], Value("x%y#z?"));
    // The raw query shows the escaped forms: a blank becomes %20, not +, and reserved characters
    // use uppercase hex.
    EXPECT_NE(request.rawQuery.find("model=iPhone%208&"), std::string::npos);
    EXPECT_NE(request.rawQuery.find("token=a%2Bb%2Fc%3Dd%26e%20f&"), std::string::npos);
    // Every byte of the raw query must be alphanumeric, one of -._~, a percent sign or a
    // separator, so the non-ASCII net value must be percent-encoded as well.
    for (char c : request.rawQuery) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                    std::string_view("-._~%&=").find(c) != std::string_view::npos)
            << request.rawQuery;
    }
    // Blanks inside body strings stay.
    EXPECT_EQ(request.bodyJson["role_name"], Value("Ice Queen"));
}

TEST_F(OperatorClient, AWrongKeyIsRefusedByTheServer) {
    // The server now signs under a different key than the client. It answers with code -2, and
    // that reply still arrives through the success block, so callers must test isSuccess
    // themselves.
    server.setAppKey("another-key");
    const Outcome outcome = post(QYPath::kUploadRole, Value(oskit::ValueDictionary()));
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_FALSE(outcome.reply->isSuccess());
    EXPECT_EQ(outcome.reply->codeText(), "-2");
    EXPECT_FALSE(server.received("/v1/game/upRole").at(0).signatureValid);
}

// The token and password both contain SECRET, so scanning every log line for that word shows that
// neither is written, while the path and username are.
TEST_F(OperatorClient, TokensAndPasswordsNeverReachTheLog) {
    PreservationData::saveNSStringValueWith("tok-SECRET-42", PreservationData::kToken);
    ASSERT_TRUE(
        post(QYPath::kUserLogin, Value::dictionary({{"username", "player1"}, {"passwd", "pw-SECRET-7"}}))
            .succeeded);
    EXPECT_TRUE(logged("Operator's server: /v1/user/login?"));
    EXPECT_TRUE(logged("player1"));
    int requestLines = 0;
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        // Once, and without the device's facts.
        requestLines += line.find("/v1/user/login?") != std::string::npos;
        // Would match if the query's device parameters were written to the log.
        EXPECT_EQ(line.find("imei="), std::string::npos) << line;
    }
    EXPECT_EQ(requestLines, 1);
}

// ServerReply judges the code by its text: as the cases show, numbers equal to 1 succeed, but any
// text other than exactly "1" fails, even "01" or "1.0".
TEST_F(OperatorClient, ReplyCodesAreJudgedByTheirText) {
    struct Case {
        const char* name;
        Value code;
        bool success;
    };
    const Case cases[] = {
        {"number 1", 1, true},    {"text 1", "1", true},      {"number 1.0", 1.0, true},
        {"text 01", "01", false}, {"text 1.0", "1.0", false}, {"number 0", 0, false},
        {"text -2", "-2", false},
    };
    for (const Case& c : cases) {
        std::optional<ServerReply> reply =
            ServerReply::fromValue(Value::dictionary({{"code", c.code}, {"msg", "m"}}));
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->isSuccess(), c.success) << c.name;
        // The code keeps the type the server sent.
        EXPECT_EQ(reply->code().type(), c.code.type()) << c.name;
    }
}

// Each case installs one raw reply and posts once. Only a 200 reply carrying a JSON object with a
// text or number code reaches the success block, served as JSON, HTML or JavaScript. Other
// statuses, text/plain, unparsable, over-nested, non-UTF-8 or oversized bodies go to the failure
// block.
TEST_F(OperatorClient, HostileRepliesEndInTheFailureBlock) {
    struct Case {
        const char* name;
        int status;
        const char* contentType;
        std::string body;
        bool success;
    };
    const Case cases[] = {
        {"JSON as text/html", 200, "text/html", R"({"code":"1","msg":"ok","data":{},"time":1})", true},
        {"JSON as text/javascript", 200, "text/javascript", R"({"code":1})", true},
        {"data of another shape", 200, "application/json", R"({"code":"1","data":[1,2]})", true},
        {"not JSON", 200, "application/json", "<html>busy</html>", false},
        {"a JSON array", 200, "application/json", "[1,2,3]", false},
        {"a bare text", 200, "application/json", R"("1")", false},
        {"no code", 200, "application/json", R"({"msg":"ok"})", false},
        {"a boolean code", 200, "application/json", R"({"code":true})", false},
        {"an object code", 200, "application/json", R"({"code":{"a":1}})", false},
        {"an object msg", 200, "application/json", R"({"code":"1","msg":{"a":1}})", false},
        {"server error", 500, "application/json", R"({"code":"1"})", false},
        {"plain text type", 200, "text/plain", R"({"code":"1"})", false},
        {"empty body", 200, "application/json", "", false},
        {"too deep", 200, "application/json", std::string(300, '[') + std::string(300, ']'), false},
        {"too deep inside data", 200, "application/json",
         R"({"code":"1","data":)" + std::string(300, '[') + std::string(300, ']') + "}", false},
        // Texts that are no UTF-8 never reach a screen: the reply is not read at all.
        {"msg not UTF-8", 200, "application/json", "{\"code\":\"1\",\"msg\":\"\xff\xfe\xc0\x80\"}", false},
        {"msg a lone surrogate", 200, "application/json", R"({"code":"1","msg":"\ud800"})", false},
        {"too long", 200, "application/json", R"({"code":"1","msg":")" + std::string(2u << 20, 'x') + "\"}",
         false},
    };
    for (const Case& c : cases) {
        server.replyRaw("/v1/game/init", c.status, c.contentType, c.body);
        const Outcome outcome = post(QYPath::kGameInit, Value(oskit::ValueDictionary()));
        EXPECT_EQ(outcome.succeeded, c.success) << c.name;
    }
    // At least one of these replies must leave a line holding this marker in the log.
    EXPECT_TRUE(logged("---***"));
}

// Three transport failures in turn: a connection closed by the server, a reply held back beyond
// the timeout, and a server that has stopped.
TEST_F(OperatorClient, TransportFailuresEndInTheFailureBlock) {
    server.closeConnection("/v1/game/init");
    EXPECT_FALSE(post(QYPath::kGameInit, Value(oskit::ValueDictionary())).succeeded);

    QYSettings quick = server.settings();
    // A short request timeout, so the client does not wait for the stalled reply, and the failure
    // block gets URLErrorTimedOut.
    quick.requestTimeout = 0.3;
    QYSettings::setCurrent(quick);
    server.stall("/v1/game/init", 3, FakeOperatorServer::envelope(1, "late"));
    EXPECT_EQ(post(QYPath::kGameInit, Value(oskit::ValueDictionary())).error.code,
              oskit::net::URLErrorTimedOut);

    // Nothing listens on the port any more.
    server.stop();
    EXPECT_FALSE(post(QYPath::kGameInit, Value(oskit::ValueDictionary())).succeeded);
}

// With plain HTTP disallowed, the fake server's plain origin is refused before any connection. The
// failure block gets the App Transport Security error code, and the server records no request.
TEST_F(OperatorClient, PlainHttpIsRefusedUnlessAllowedAndNothingIsSent) {
    QYSettings settings = server.settings();
    settings.allowPlainHttp = false;
    QYSettings::setCurrent(settings);
    const Outcome outcome = post(QYPath::kGameInit, Value(oskit::ValueDictionary()));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.error.code, oskit::net::URLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_TRUE(server.received().empty());
}

// Bodies that cannot become JSON fail on the client side with CocoaErrorPropertyListReadCorrupt: a
// text that is not UTF-8, a body that is no dictionary, and binary data. None of them reaches the
// server.
TEST_F(OperatorClient, ParametersJsonCannotHoldAreNotSent) {
    for (const Value& body : {Value::dictionary({{"bad", std::string("\xff\xfe")}}),
                              Value("not a dictionary"), Value::dictionary({{"blob", Value::data("x")}})}) {
        const Outcome outcome = post(QYPath::kCreateOrder, body);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.error.code, oskit::net::CocoaErrorPropertyListReadCorrupt);
    }
    EXPECT_TRUE(server.received().empty());
}

using OperatorClientTls = QySdkTest;

// A TLS fake server, whose settings disallow plain HTTP, so this runs the HTTPS path. With the
// server's certificate as CA file the reply succeeds; with an empty CA file the certificate is not
// trusted and succeeded stays false.
TEST_F(OperatorClientTls, TheDefaultHttpsRoadWorksWithATrustedCertificate) {
    FakeOperatorServer server(true);
    ASSERT_TRUE(server.start());
    server.setAppKey(kChannelKey);
    QYSettings settings = server.settings();
    EXPECT_FALSE(settings.allowPlainHttp);

    for (const bool trusted : {true, false}) {
        settings.caFile = trusted ? server.certificatePath() : "";
        QYSettings::setCurrent(settings);
        int calls = 0;
        bool succeeded = false;
        QYNetWorkManager::shareManager().post(
            QYPath::kUploadRole, Value(oskit::ValueDictionary()),
            [&](const ServerReply& reply) {
                ++calls;
                succeeded = reply.isSuccess();
            },
            [&](const HttpError&, const Value&) { ++calls; });
        EXPECT_TRUE(runUntil([&] { return calls > 0; }));
        EXPECT_EQ(succeeded, trusted);
    }
}

// buildParams keeps insertion order and percent-encodes each value's UTF-8 bytes. loggedParams
// leaves values raw but masks token and sign as six asterisks. convertToJsonData writes compact
// JSON with no spaces and escapes quotes and newlines.
TEST(OperatorClientText, QueryJsonAndLogTexts) {
    const Value parameters =
        Value::dictionary({{"b", "x y"}, {"a", "无"}, {"token", "t&k"}, {"sign", "abc"}});
    EXPECT_EQ(QYNetWorkManager::buildParams(parameters), "b=x%20y&a=%E6%97%A0&token=t%26k&sign=abc");
    EXPECT_EQ(QYNetWorkManager::loggedParams(parameters), "b=x y&a=无&token=******&sign=******");
    EXPECT_EQ(QYNetWorkManager::convertToJsonData(Value(oskit::ValueDictionary())), "{}");
    EXPECT_EQ(QYNetWorkManager::convertToJsonData(Value::dictionary({{"info", "{}"}})), R"({"info":"{}"})");
    EXPECT_EQ(QYNetWorkManager::convertToJsonData(Value::dictionary({{"n", "Ice \"Q\"\n"}, {"v", 6.5}})),
              R"({"n":"Ice \"Q\"\n","v":6.5})");

    const std::pair<const char*, const char*> unicode[] = {
        {R"({"a":"\u65e0\u670d\u52a1"})", R"({"a":"无服务"})"},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        {R"(\ud83d)", "\xEF\xBF\xBD"},
        {R"(\\u0041)", R"(\\u0041)"},
        {R"(\u00zz)", R"(\u00zz)"},
        {R"(\u12)", R"(\u12)"},
    };
    for (const auto& [json, text] : unicode) {
        EXPECT_EQ(QYNetWorkManager::replaceUnicode(json), text) << json;
    }
}

}  // namespace

namespace {

// Posts each shell path to the fake server's built-in handlers. Complete bodies answer code 1 with
// the listed data keys, while bodies missing required fields or holding a wrong password answer 0.
// Every reply carries an integer time.
TEST_F(OperatorClient, TheFakeServerHasDemoRepliesForTheShellsPaths) {
    // The account used by the user-login cases; its password holds a blank.
    server.addAccount("player1", "pass 1");
    struct Case {
        const char* path;
        Value body;
        const char* code;
        std::vector<const char*> dataKeys;
    };
    const Case cases[] = {
        {QYPath::kGameInit,
         Value::dictionary({{"info", "{}"}}),
         "1",
         {"gameid", "time", "enable_activity", "enable_source"}},
        {QYPath::kChannelLogin,
         Value::dictionary({{"chl_appid", "k"}, {"chl_uid", "c1"}, {"chl_token", "t"}}),
         "1",
         {"uid", "token", "username", "time", "nickname"}},
        {QYPath::kChannelLogin, Value::dictionary({{"chl_uid", "c1"}}), "0", {}},
        {QYPath::kCreateOrder,
         Value::dictionary({{"amount", "6.50"}, {"extra", "cp1"}, {"goods_id", "g"}}),
         "1",
         {"amount", "extra", "goods_id", "orderid"}},
        {QYPath::kCreateOrder, Value::dictionary({{"goods_id", "g"}}), "0", {}},
        {QYPath::kUploadRole, Value::dictionary({{"role_name", "A B"}}), "1", {}},
        {QYPath::kUserLogin,
         Value::dictionary({{"username", "player1"}, {"passwd", "pass 1"}}),
         "1",
         {"uid", "token", "username", "time", "nickname"}},
        {QYPath::kUserLogin, Value::dictionary({{"username", "player1"}, {"passwd", "wrong"}}), "0", {}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = post(c.path, c.body);
        ASSERT_TRUE(outcome.succeeded) << c.path;
        EXPECT_EQ(outcome.reply->codeText(), c.code) << c.path;
        EXPECT_TRUE(outcome.reply->time().isInteger()) << c.path;
        for (const char* key : c.dataKeys) {
            EXPECT_TRUE(outcome.reply->data()[key]) << c.path << " " << key;
        }
    }
    // Both create-order posts reached the server, including the one answered with code 0.
    const auto orders = server.received(FakeOperatorServer::kCreateOrder);
    ASSERT_EQ(orders.size(), 2u);
    // Amounts keep their fraction through the server.
    EXPECT_EQ(orders[0].bodyJson["amount"], Value("6.50"));

    // Paths of later screens answer 404 until a test scripts them.
    EXPECT_EQ(post("/v1/game/timeactinfo?", Value(oskit::ValueDictionary())).error.statusCode, 404);
    // Once a reply is scripted for the path, the same post succeeds. The path given to post ends
    // in "?" and is matched here without it.
    server.reply("/v1/game/timeactinfo",
                 FakeOperatorServer::envelope("1", "ok", Value::dictionary({{"hasgift", 1}})));
    EXPECT_EQ(post("/v1/game/timeactinfo?", Value(oskit::ValueDictionary())).reply->data()["hasgift"],
              Value(1));
}

// Talks to the fake server directly through httplib. A GET, a body that is not JSON and a
// text/plain type each get 400, a signed JSON POST is answered, and an unsigned one gets a "sign
// error" reply.
TEST(FakeOperatorServerChecks, RequestsThatAreNotSignedJsonPostsAreRefused) {
    FakeOperatorServer server;
    ASSERT_TRUE(server.start());
    // The port is the text after the last colon of the origin.
    httplib::Client client("127.0.0.1", std::stoi(server.origin().substr(server.origin().rfind(':') + 1)));
    EXPECT_EQ(client.Get("/v1/game/init?a=1")->status, 400);
    EXPECT_EQ(client.Post("/v1/game/init?a=1", "not json", "application/json")->status, 400);
    EXPECT_EQ(client.Post("/v1/game/init?a=1", "{}", "text/plain")->status, 400);
    // Signed under the server's key (empty here), the request is answered.
    const std::string sign = FakeOperatorServer::signatureOf(Value::dictionary({{"a", "1 2"}}), "");
    auto answered = client.Post("/v1/game/init?a=1%202&sign=" + sign, "{}", "application/json");
    ASSERT_TRUE(answered);
    EXPECT_NE(answered->body.find("\"enable_activity\""), std::string::npos);
    auto unsigned_ = client.Post("/v1/game/init?a=1", "{}", "application/json");
    EXPECT_NE(unsigned_->body.find("sign error"), std::string::npos);
    // All five requests are counted for the path, including the three refused with 400.
    EXPECT_EQ(server.count(FakeOperatorServer::kGameInit), 5u);
}

}  // namespace
