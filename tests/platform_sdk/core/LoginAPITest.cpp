/*
 * Drives the static DVLoginAPI calls against the fixture's local server and checks three things:
 * the exact body and key order of each request, which callback each kind of reply reaches and with
 * what message and code, and what state a reply leaves in the ShareVale singleton (token, box
 * address, user name, account history). Each check first primes a reply for a path with
 * server.reply or serve, then fires the call. It then waits, either for the path to be received or
 * for an Outcome to be filled, before reading sent(path). Callbacks are built from Outcome objects
 * that live on the test's stack.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"

namespace {

using oskit::Value;

// Adds factories that turn an Outcome into each of the three callback shapes DVLoginAPI takes, so
// one table row can name a call and its expected road.
class LoginAPI : public BuilderTest {
protected:
    // Blocks that record into `outcome`.
    DVLoginAPI::LoginSuccess loginSuccess(Outcome& outcome) {
        // Captures the Outcome by reference, so the Outcome must outlive the request; every test
        // waits on it before it goes out of scope. Only the user name of the result is kept, and
        // it arrives as outcome.model.
        return [&outcome](const LoginResult& result) { outcome.succeeded(result.userName); };
    }
    DVLoginAPI::Failure failure(Outcome& outcome) {
        // Keeps the code as the reply's own Value, so a case can tell an integer code such as
        // Value(0) from a text one such as Value("501").
        return [&outcome](const Value& message, const Value& code) { outcome.failed(message, code); };
    }
    DVLoginAPI::MessageFailure messageFailure(Outcome& outcome) {
        // For calls whose failure carries no code: outcome.code stays empty, which the tables then
        // expect as Value().
        return [&outcome](const Value& message) { outcome.failed(message); };
    }
};

// Every case primes its path with a refusal-shaped {"z":0}, fires the call with null callbacks and
// compares the received body. The first check compares values and the second compares the ordered
// key lists, so a body with the right values in another order still fails.
TEST_F(LoginAPI, EachRequestCarriesItsKeysFromTheArgumentsAndTheSession) {
    // Never filled, because every callback in the table is null; it only gives waitFor something
    // to hold while it waits for the path.
    Outcome ignored;
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* path;
        Value expected;
    };
    // Feeds the role-report case: roleId, roleName, roleLevel, zoneId, zoneName and ext go out
    // under c, d, e, f, x and h. The level stays the integer 12 rather than becoming text.
    const Value role = Value::dictionary({{"roleId", "r1"},
                                          {"roleName", "勇者"},
                                          {"roleLevel", 12},
                                          {"zoneId", "s2"},
                                          {"zoneName", "二区"},
                                          {"ext", "x"}});
    const Case cases[] = {
        {"phone-code login",
         [&] {
             // The phone number goes out under z and the code under i. The other keys carry the
             // same fixed values as the other login rows.
             DVLoginAPI::doPhoneYzmLoginWithNumber(Value("13800000000"), Value("4321"), nullptr, nullptr);
         },
         DVPath::kPhoneCodeLogin,
         Value::dictionary({{"z", "13800000000"},
                            {"c", "3"},
                            {"d", "g7"},
                            {"e", "LIVE-ID"},
                            {"f", "ch3"},
                            {"x", "a9"},
                            {"h", "12.4"},
                            {"i", "4321"}})},
        {"token login", [&] { DVLoginAPI::doNoPwdLoginWithSuccess(nullptr, nullptr); }, DVPath::kTokenLogin,
         Value::dictionary({{"z", "alice"},
                            {"b", ""},
                            {"c", "3"},
                            {"d", "g7"},
                            {"e", "LIVE-ID"},
                            {"f", "ch3"},
                            {"x", "a9"},
                            {"tk", "token-1"}})},
        {"password login",
         [&] { DVLoginAPI::LonginWithUsername(Value("bob"), Value("pw1"), nullptr, nullptr); },
         DVPath::kPasswordLogin,
         Value::dictionary({{"z", "bob"},
                            {"b", "pw1"},
                            {"c", "3"},
                            {"d", "g7"},
                            {"e", "LIVE-ID"},
                            {"f", "ch3"},
                            {"x", "a9"}})},
        {"registration",
         [&] { DVLoginAPI::registerNewWithUsername(Value("bob"), Value("pw1"), nullptr, nullptr); },
         DVPath::kRegister,
         Value::dictionary({{"z", "bob"},
                            {"b", "pw1"},
                            {"c", "3"},
                            {"d", "g7"},
                            {"e", "LIVE-ID"},
                            {"f", "ch3"},
                            {"x", "a9"},
                            {"h", "12.4"}})},
        {"real-name check",
         [&] {
             // The real-name request uses its own keys: the ID number under id, the name under r,
             // and the session user name under i.
             DVLoginAPI::postRealNameToServerWithRealName(Value("张三"), Value("110101199001011234"), nullptr,
                                                          nullptr);
         },
         DVPath::kRealNameCheck,
         Value::dictionary({{"id", "110101199001011234"}, {"r", "张三"}, {"i", "alice"}, {"g", "g7"}})},
        {"notice", [&] { DVLoginAPI::GetNoticeWithSuccess(nullptr, nullptr); }, DVPath::kLoginNotice,
         Value::dictionary({{"z", "alice"}, {"b", "ch3"}, {"c", "g7"}})},
        {"online time", [&] { DVLoginAPI::doUploadUserOlineTimeBlock(nullptr); }, DVPath::kOnlineTime,
         Value::dictionary({{"n", "alice"}, {"g", "g7"}})},
        {"role report", [&] { DVLoginAPI::SetRoleInfoWithInfoDic(role, nullptr, nullptr); }, DVPath::kSetRole,
         Value::dictionary({{"z", "alice"},
                            {"b", "g7"},
                            {"c", "r1"},
                            {"d", "勇者"},
                            {"e", 12},
                            {"f", "s2"},
                            {"x", "二区"},
                            {"h", "x"},
                            {"i", "a9"},
                            {"xh", "alice-2"}})},
        // Last: it empties the user name.
        {"logout report", [&] { DVLoginAPI::LonginOutSendToService(); }, DVPath::kLogout,
         Value::dictionary({{"z", "alice"},
                            {"b", "3"},
                            {"c", "g7"},
                            {"e", "ch3"},
                            {"f", "a9"},
                            {"h", "12.4"},
                            {"d", "LIVE-ID"}})},
    };
    // The cases share one server and one session, so order matters. The logout row is last because
    // it empties the user name that the rows before it send.
    for (const Case& c : cases) {
        server.reply(c.path, Value::dictionary({{"z", 0}}));
        c.send();
        // Waits for the server to receive the path, not for a callback, since none is set.
        waitFor(ignored, c.path);
        EXPECT_EQ(sent(c.path), c.expected) << c.name;
        // Compares the ordered key lists, so a body whose key order differs from the table fails
        // here.
        EXPECT_EQ(keysOf(sent(c.path)), keysOf(c.expected)) << c.name;
    }

    // The SMS code goes as a form.
    server.reply(DVPath::kSmsCode, Value::dictionary({{"a", 1}}));
    // Unlike the keyed bodies above, this call sends plain field names (sj, username, type) as a
    // form.
    DVLoginAPI::getSdkCodeWithNumber(Value("13800000000"), Value("alice"), Value("8"), nullptr, nullptr);
    waitFor(ignored, DVPath::kSmsCode);
    EXPECT_EQ(sent(DVPath::kSmsCode),
              Value::dictionary({{"sj", "13800000000"}, {"username", "alice"}, {"type", "8"}}));
    // at(0) is the first request received on this path in this test, which is the only SMS request
    // it sends.
    EXPECT_EQ(server.received(DVPath::kSmsCode).at(0).header("Content-Type"),
              "application/x-www-form-urlencoded");
}

// Every row primes one reply kind: Value sends the given dictionary, while Undecodable and Broken
// send no usable dictionary. Each row then checks that exactly one callback ran and, for failures,
// the message and code it got. The rows show that the same failure differs per endpoint. A broken
// password login gives one fixed text with code "501", an undecodable one gives two absent values,
// and a refused one passes on the reply's x and integer z.
TEST_F(LoginAPI, EachReplyTakesItsRoad) {
    struct Case {
        const char* name;
        const char* path;
        Reply reply;
        Value value;  // for Reply::Value
        std::function<void(Outcome&)> send;
        const char* block;
        Value message;
        Value code;
    };
    // Each lambda takes the Outcome of its row, so one call site serves several rows with fresh
    // state.
    auto passwordLogin = [this](Outcome& o) {
        DVLoginAPI::LonginWithUsername(Value("bob"), Value("pw"), loginSuccess(o), failure(o));
    };
    auto tokenLogin = [this](Outcome& o) {
        DVLoginAPI::doNoPwdLoginWithSuccess(loginSuccess(o), failure(o));
    };
    auto smsCode = [this](Outcome& o) {
        // The success block keeps the response's mesage, so a success row leaves it in
        // outcome.model.
        DVLoginAPI::getSdkCodeWithNumber(
            Value("1"), Value("bob"), Value("8"), [&o](const DVBaseResponse& r) { o.succeeded(r.mesage); },
            messageFailure(o));
    };
    auto registration = [this](Outcome& o) {
        DVLoginAPI::registerNewWithUsername(
            Value("bob"), Value("pw"), [&o](const RegisterResult& r) { o.succeeded(r.userName); },
            messageFailure(o));
    };
    auto realName = [this](Outcome& o) {
        DVLoginAPI::postRealNameToServerWithRealName(
            Value("张三"), Value("1"), [&o](const rzResult& r) { o.succeeded(r.rzStatus); },
            messageFailure(o));
    };
    auto notice = [this](Outcome& o) {
        DVLoginAPI::GetNoticeWithSuccess([&o](const GetNotice& n) { o.succeeded(n.content); }, failure(o));
    };
    auto role = [this](Outcome& o) {
        DVLoginAPI::SetRoleInfoWithInfoDic(
            Value::dictionary({{"roleId", "1"}}), [&o] { o.succeeded(); }, messageFailure(o));
    };
    // Notice and role refusals expect fixed texts rather than the reply's msg. The notice refusal
    // still passes the reply's integer code 4. SMS, registration and real-name refusals take their
    // message from b, d and b and carry no code.
    const Case cases[] = {
        {"password login accepted",
         DVPath::kPasswordLogin,
         Reply::Value,
         Value::dictionary({{"z", "1"}, {"b", "bob"}}),
         passwordLogin,
         "success",
         {},
         {}},
        {"password login refused", DVPath::kPasswordLogin, Reply::Value,
         Value::dictionary({{"z", 0}, {"x", "密码错误"}}), passwordLogin, "failure", Value("密码错误"),
         Value(0)},
        {"password login undecodable",
         DVPath::kPasswordLogin,
         Reply::Undecodable,
         {},
         passwordLogin,
         "failure",
         Value(),
         Value()},
        {"password login broken",
         DVPath::kPasswordLogin,
         Reply::Broken,
         {},
         passwordLogin,
         "failure",
         Value("服务器错误"),
         Value("501")},
        {"token login broken",
         DVPath::kTokenLogin,
         Reply::Broken,
         {},
         tokenLogin,
         "failure",
         Value("无法连接服务器"),
         Value("501")},
        {"token login refused", DVPath::kTokenLogin, Reply::Value,
         Value::dictionary({{"z", -3}, {"x", "过期"}}), tokenLogin, "failure", Value("过期"), Value(-3)},
        {"sms accepted",
         DVPath::kSmsCode,
         Reply::Value,
         Value::dictionary({{"a", 1}}),
         smsCode,
         "success",
         {},
         {}},
        {"sms refused", DVPath::kSmsCode, Reply::Value, Value::dictionary({{"a", 0}, {"b", "太频繁"}}),
         smsCode, "failure", Value("太频繁"), Value()},
        {"sms broken", DVPath::kSmsCode, Reply::Broken, {}, smsCode, "failure", Value("服务器错误"), Value()},
        {"registration refused", DVPath::kRegister, Reply::Value,
         Value::dictionary({{"z", 0}, {"d", "已存在"}}), registration, "failure", Value("已存在"), Value()},
        {"registration broken",
         DVPath::kRegister,
         Reply::Broken,
         {},
         registration,
         "failure",
         Value("服务器错误"),
         Value()},
        {"real name refused", DVPath::kRealNameCheck, Reply::Value,
         Value::dictionary({{"z", 0}, {"b", "不符"}}), realName, "failure", Value("不符"), Value()},
        {"notice accepted",
         DVPath::kLoginNotice,
         Reply::Value,
         Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"content", "公告"}})}}),
         notice,
         "success",
         {},
         {}},
        {"notice refused", DVPath::kLoginNotice, Reply::Value, Value::dictionary({{"code", 4}, {"msg", "x"}}),
         notice, "failure", Value("获取失败"), Value(4)},
        {"notice broken",
         DVPath::kLoginNotice,
         Reply::Broken,
         {},
         notice,
         "failure",
         Value("服务器错误"),
         Value("501")},
        {"role accepted",
         DVPath::kSetRole,
         Reply::Value,
         Value::dictionary({{"code", "1"}}),
         role,
         "success",
         {},
         {}},
        {"role refused", DVPath::kSetRole, Reply::Value, Value::dictionary({{"code", 0}, {"msg", "x"}}), role,
         "failure", Value("信息错误"), Value()},
        {"role broken", DVPath::kSetRole, Reply::Broken, {}, role, "failure", Value("服务器错误"), Value()},
    };
    // serve replaces the previous row's reply on the path before sending, and a new Outcome per
    // row keeps calls counted per row.
    for (const Case& c : cases) {
        serve(c.path, c.reply, c.value);
        Outcome outcome;
        c.send(outcome);
        waitFor(outcome);
        EXPECT_EQ(outcome.block, c.block) << c.name;
        // Exactly one call catches a reply that reaches both blocks or the same block twice.
        EXPECT_EQ(outcome.calls, 1) << c.name;
        // Success rows leave message and code unchecked, because success blocks fill only the
        // model.
        if (std::string(c.block) == "failure") {
            EXPECT_EQ(outcome.message, c.message) << c.name;
            EXPECT_EQ(outcome.code, c.code) << c.name;
        }
    }
}

// A refused login must leave the token and box address untouched even when its reply carries url.
// A successful login overwrites both, and a success without url clears the address rather than
// keeping the old one.
TEST_F(LoginAPI, LoginsStoreTheTokenAndBoxAddressOnlyOnSuccess) {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    Outcome refused;
    server.reply(DVPath::kPasswordLogin,
                 Value::dictionary({{"z", 0}, {"x", "密码错误"}, {"url", "https://box/1"}}));
    DVLoginAPI::LonginWithUsername(Value("bob"), Value("pw"), loginSuccess(refused), failure(refused));
    waitFor(refused);
    EXPECT_EQ(refused.message, Value("密码错误"));
    EXPECT_EQ(refused.code, Value(0));
    EXPECT_TRUE(session->iosWapBoxUrl.isAbsent());

    Outcome phone;
    server.reply(
        DVPath::kPhoneCodeLogin,
        Value::dictionary({{"z", 1}, {"b", "13800000000"}, {"tk", "token-2"}, {"url", "https://box/2"}}));
    DVLoginAPI::doPhoneYzmLoginWithNumber(Value("13800000000"), Value("1"), loginSuccess(phone),
                                          failure(phone));
    waitFor(phone);
    // The success block gets the user name from the reply's b, here the phone number.
    EXPECT_EQ(phone.model, Value("13800000000"));
    EXPECT_EQ(session->loginToken(), Value("token-2"));
    EXPECT_EQ(session->iosWapBoxUrl, Value("https://box/2"));

    // A reply without "url" empties the box address.
    Outcome again;
    // No url in this reply, so the box address set just above must go back to absent.
    server.reply(DVPath::kPhoneCodeLogin, Value::dictionary({{"z", 1}, {"tk", "token-3"}}));
    DVLoginAPI::doPhoneYzmLoginWithNumber(Value("13800000000"), Value("1"), loginSuccess(again),
                                          failure(again));
    waitFor(again);
    EXPECT_TRUE(session->iosWapBoxUrl.isAbsent());
    EXPECT_EQ(session->loginToken(), Value("token-3"));

    Outcome token;
    server.reply(DVPath::kTokenLogin,
                 Value::dictionary({{"z", 1}, {"tk", "token-4"}, {"url", "https://box/4"}}));
    // This token login's reply carries url, yet the address checked below is still absent while
    // the token is taken.
    DVLoginAPI::doNoPwdLoginWithSuccess(loginSuccess(token), failure(token));
    waitFor(token);
    EXPECT_EQ(session->loginToken(), Value("token-4"));
    EXPECT_TRUE(session->iosWapBoxUrl.isAbsent());
}

// A logout report empties the user name whenever any body comes back, even a refusal with HTTP
// 500. A closed connection leaves the name alone, and so does an answer that arrives after another
// account has taken the session.
TEST_F(LoginAPI, TheLogoutReportEmptiesTheUserNameWheneverABodyComes) {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    Outcome none;
    // The connection closes with no body, so after the path is received the name must still be the
    // earlier one.
    server.closeConnection(DVPath::kLogout);
    DVLoginAPI::LonginOutSendToService();
    waitFor(none, DVPath::kLogout);
    EXPECT_EQ(session->userName(), Value("alice"));

    // Status 500 with a z of 0 still empties the name, which runUntil polls for because no
    // callback signals completion.
    server.reply(DVPath::kLogout, Value::dictionary({{"z", 0}, {"b", "失败"}}), 500);
    DVLoginAPI::LonginOutSendToService();
    EXPECT_TRUE(runUntil([&] { return session->userName() == Value(""); }));

    // Another account logged in before the answer came: its name stays for its session.
    session->setUserName(Value("alice"));
    // Holds the answer back about 0.3 seconds so that the user name can change while the request
    // is in flight.
    server.stall(DVPath::kLogout, 0.3, Value::dictionary({{"z", 1}}));
    DVLoginAPI::LonginOutSendToService();
    session->setUserName(Value("bob"));
    // The log line is the only sign that the late answer was handled; the check after it shows the
    // new name survived.
    EXPECT_TRUE(runUntil([&] { return logged("A logout answered after another login"); }));
    EXPECT_EQ(session->userName(), Value("bob"));
}

// The limit block runs only when z is -2, which here is sent as the text "-2". With z equal to 1
// it stays silent even after the request has gone out.
TEST_F(LoginAPI, TheOnlineTimeReportCallsTheLimitOnlyForMinusTwo) {
    std::vector<Value> limits;
    auto limit = [&](const Value& message) { limits.push_back(message); };
    Outcome none;
    server.reply(DVPath::kOnlineTime, Value::dictionary({{"z", 1}, {"b", "ok"}}));
    DVLoginAPI::doUploadUserOlineTimeBlock(limit);
    waitFor(none, DVPath::kOnlineTime);
    EXPECT_TRUE(limits.empty());

    server.reply(DVPath::kOnlineTime, Value::dictionary({{"z", "-2"}, {"b", "今日时长已用完"}}));
    DVLoginAPI::doUploadUserOlineTimeBlock(limit);
    // ASSERT, so the vector comparison below never runs on an empty list after a timeout.
    ASSERT_TRUE(runUntil([&] { return !limits.empty(); }));
    EXPECT_EQ(limits, (std::vector<Value>{Value("今日时长已用完")}));
}

// Role fields missing from the dictionary drop their keys (d, e, x and h for roleName, roleLevel,
// zoneName and ext) instead of going out as empty text. The remaining keys keep their relative
// order.
TEST_F(LoginAPI, ARoleWithoutExtAndAbsentArgumentsLeaveTheirKeysOut) {
    Outcome none;
    server.reply(DVPath::kSetRole, Value::dictionary({{"code", 1}}));
    DVLoginAPI::SetRoleInfoWithInfoDic(Value::dictionary({{"roleId", "r1"}, {"zoneId", "s1"}}), nullptr,
                                       nullptr);
    waitFor(none, DVPath::kSetRole);
    EXPECT_EQ(keysOf(sent(DVPath::kSetRole)), (std::vector<std::string>{"z", "b", "c", "f", "i", "xh"}));

    // An absent argument leaves its key out.
    server.reply(DVPath::kPasswordLogin, Value::dictionary({{"z", 0}}));
    // An absent password, Value(), must drop b from the body entirely.
    DVLoginAPI::LonginWithUsername(Value("bob"), Value(), nullptr, nullptr);
    waitFor(none, DVPath::kPasswordLogin);
    EXPECT_FALSE(sent(DVPath::kPasswordLogin).dictionary().contains("b"));
}

// userLoginInfoWriteToLocal keeps a list of [name, password] pairs. A repeat login removes the
// name's earlier pair and appends a new one at the end, and a history that is not a list is
// replaced by a fresh one. The scan then shows neither a password nor the DV_accounts key reaches
// any data file outside a Keychains path.
TEST_F(LoginAPI, TheAccountHistoryMovesALoginToTheEndAndKeepsPasswordsOutOfTheDefaults) {
    auto login = [](const char* name, const char* password) {
        LoginResult result;
        result.userName = Value(name);
        result.urserPwd = Value(password);
        DVLoginAPI::userLoginInfoWriteToLocal(result);
    };
    login("a", "p1");
    login("b", "p2");
    login("a", "p3");
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // Trace: a,p1 gives [[a,p1]], then b,p2 gives [[a,p1],[b,p2]], then a,p3 drops the first pair
    // and appends, giving [[b,p2],[a,p3]].
    EXPECT_EQ(session->accounts(), Value::array({Value::array({"b", "p2"}), Value::array({"a", "p3"})}));

    // A damaged history starts again.
    session->setAccounts(Value("not a list"));
    login("c", "p4");
    EXPECT_EQ(session->accounts(), Value::array({Value::array({"c", "p4"})}));

    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch / "data")) {
        // Paths containing Keychains are skipped because that is where the history may
        // legitimately live.
        if (!entry.is_regular_file() || entry.path().string().find("Keychains") != std::string::npos) {
            continue;
        }
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        // p4 is the last password written, so finding it in any other file means a password leaked
        // into plain storage.
        EXPECT_EQ(text.str().find("p4"), std::string::npos) << entry.path();
        EXPECT_EQ(text.str().find("DV_accounts"), std::string::npos) << entry.path();
    }
}

}  // namespace
