// Success replies of the platform server whose members are not of their types: each request fails
// as a server error (as for a reply that cannot be read), and nothing the reply carries is kept.
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"

namespace {

using oskit::Value;

// `list` wraps one value into a one-element array, the usual way these rows put a list where a
// reply member should be scalar.
class HostileReply : public BuilderTest {
protected:
    static Value list(Value element) { return Value::array({std::move(element)}); }

    // Fills only the money, real money and order number that the pay calls take; every other field
    // keeps its default.
    DVOrderFields order() {
        DVOrderFields fields;
        fields.money = Value("6.00");
        fields.realMoney = Value("6.00");
        fields.orderNumber = Value("17000000000001234");
        return fields;
    }
};

// Each row sets a success status (z 1, z "1" or code 1) together with one member of the wrong
// type, such as a password login whose user name b is the list ["bob"].
TEST_F(HostileReply, ASuccessWithAMemberOfTheWrongTypeFailsAsAServerError) {
    struct Case {
        const char* name;
        std::string path;
        Value reply;
        std::function<void(Outcome&)> send;
        // The code a (message, code) failure block gets; Absent for message blocks.
        Value code;
    };
    // The three login senders report the user name on success and both message and code on
    // failure, so their rows expect a code.
    auto login = [](Outcome& o) {
        DVLoginAPI::LonginWithUsername(
            Value("bob"), Value("pw"), [&o](const LoginResult& r) { o.succeeded(r.userName); },
            [&o](const Value& m, const Value& c) { o.failed(m, c); });
    };
    auto phoneLogin = [](Outcome& o) {
        DVLoginAPI::doPhoneYzmLoginWithNumber(
            Value("138"), Value("1"), [&o](const LoginResult& r) { o.succeeded(r.userName); },
            [&o](const Value& m, const Value& c) { o.failed(m, c); });
    };
    auto tokenLogin = [](Outcome& o) {
        DVLoginAPI::doNoPwdLoginWithSuccess([&o](const LoginResult& r) { o.succeeded(r.userName); },
                                            [&o](const Value& m, const Value& c) { o.failed(m, c); });
    };
    // Rows built with `message` never pass a code, which leaves outcome.code absent and is why
    // those rows expect Value().
    auto message = [](Outcome& o) { return [&o](const Value& m) { o.failed(m); }; };
    auto code = [](Outcome& o) { return [&o](const Value& m, const Value& c) { o.failed(m, c); }; };
    // Every row whose failure block takes a code expects this same code.
    const Value error("501");
    const Case cases[] = {
        {"password login: user name a list", DVPath::kPasswordLogin,
         Value::dictionary({{"z", 1}, {"b", list("bob")}}), login, error},
        {"password login: box url an object", DVPath::kPasswordLogin,
         Value::dictionary({{"z", 1}, {"b", "bob"}, {"url", Value::dictionary({{"u", 1}})}}), login, error},
        {"password login: real-name flag a list", DVPath::kPasswordLogin,
         Value::dictionary({{"z", 1}, {"b", "bob"}, {"frz", list(1)}}), login, error},
        {"phone login: sid a boolean", DVPath::kPhoneCodeLogin,
         Value::dictionary({{"z", "1"}, {"b", "bob"}, {"sid", false}}), phoneLogin, error},
        {"token login: token a list", DVPath::kTokenLogin,
         Value::dictionary({{"z", 1}, {"b", "bob"}, {"tk", list("t2")}}), tokenLogin, error},
        {"registration: password an object", DVPath::kRegister,
         Value::dictionary({{"z", 1}, {"c", Value::dictionary({})}}),
         [&](Outcome& o) {
             DVLoginAPI::registerNewWithUsername(
                 Value("bob"), Value("pw"), [&o](const RegisterResult& r) { o.succeeded(r.userName); }, message(o));
         },
         Value()},
        {"real name: status a boolean", DVPath::kRealNameCheck, Value::dictionary({{"z", 1}, {"nrz", true}}),
         [&](Outcome& o) {
             DVLoginAPI::postRealNameToServerWithRealName(
                 Value("张三"), Value("1"), [&o](const rzResult& r) { o.succeeded(r.rzStatus); }, message(o));
         },
         Value()},
        {"notice: data a text", DVPath::kLoginNotice, Value::dictionary({{"code", 1}, {"data", "公告"}}),
         [&](Outcome& o) {
             DVLoginAPI::GetNoticeWithSuccess([&o](const GetNotice& n) { o.succeeded(n.content); }, code(o));
         },
         error},
        {"notice: content a list", DVPath::kLoginNotice,
         Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"content", list("公告")}})}}),
         [&](Outcome& o) {
             DVLoginAPI::GetNoticeWithSuccess([&o](const GetNotice& n) { o.succeeded(n.content); }, code(o));
         },
         error},
        {"app order: signed text a list", DVPath::kAppPayOrder, Value::dictionary({{"z", 1}, {"c", list("s")}}),
         [&](Outcome& o) {
             DVPayAPI::doAlipayAppPayWithMoney(
                 order(), DVPath::kAppPayOrder, [&o](const AlipayInfo& i) { o.succeeded(i.signStr); }, message(o));
         },
         Value()},
        {"app top-up: signed text an object", DVPath::kCoinTopUpAppPay,
         Value::dictionary({{"z", 1}, {"c", Value::dictionary({})}}),
         [&](Outcome& o) {
             DVPayAPI::doBuyPtbByAlipayWithMoney(Value("6"), [&o](const AlipayInfo& i) { o.succeeded(i.signStr); },
                                                 message(o));
         },
         Value()},
        {"web top-up: url a list", DVPath::kCoinTopUpWebPay, Value::dictionary({{"z", 1}, {"c", list("u")}}),
         [&](Outcome& o) {
             DVPayAPI::doBuyPtbByWxWithMoney(Value("6"), [&o](const NotifyServer& n) { o.succeeded(n.url); },
                                             message(o));
         },
         Value()},
        {"H5 order: message an object", DVPath::kH5Order,
         Value::dictionary({{"z", 1}, {"c", "https://pay"}, {"b", Value::dictionary({})}}),
         [&](Outcome& o) {
             DVPayAPI::doH5PayWithMoney(order(), Value("6"), [&o](const NotifyServer& n) { o.succeeded(n.url); },
                                        message(o));
         },
         Value()},
        {"web order: page a list", DVPath::kWebPayOrder, Value::dictionary({{"code", 1}, {"data", list("u")}}),
         [&](Outcome& o) {
             DVPayAPI::doWxPayWithMoney(order(), DVPath::kWebPayOrder,
                                        [&o](const NotifyServer& n) { o.succeeded(n.url); }, message(o));
         },
         Value()},
        {"coin order: order id an object", DVPath::kCoinOrder,
         Value::dictionary({{"z", 1}, {"b", Value::dictionary({})}}),
         [&](Outcome& o) {
             DVPayAPI::doPtbPayWithMoney(order(), [&o](const PtbPay& p) { o.succeeded(p.orderID); }, code(o));
         },
         error},
        {"voucher order: message a list", DVPath::kVoucherOrder, Value::dictionary({{"z", 1}, {"c", list("ok")}}),
         [&](Outcome& o) {
             DVPayAPI::doDjqPayWithMoney(order(), [&o](const DiscountPayWay& p) { o.succeeded(p.orderID); },
                                         code(o));
         },
         error},
        {"coin balance: balance a list", DVPath::kCoinBalance, Value::dictionary({{"z", "1"}, {"b", list(5)}}),
         [&](Outcome& o) {
             DVPayAPI::GetMyPtbMoneyWithsuccess([&o](const GetMyPtbResult& r) { o.succeeded(r.ptb); }, message(o));
         },
         Value()},
        {"voucher balance: balance an object", DVPath::kVoucherBalance,
         Value::dictionary({{"z", "1"}, {"b", Value::dictionary({{"yuan", 5}})}}),
         [&](Outcome& o) {
             DVPayAPI::GetMyDiscountMoneyWithsuccess(
                 [&o](const GetMyDiscountResult& r) { o.succeeded(r.discountNum); }, message(o));
         },
         Value()},
        {"pay records: a record that is a text", DVPath::kPayRecords,
         Value::dictionary({{"code", 1}, {"data", list("P1")}}),
         [&](Outcome& o) {
             DVPayAPI::payRecordsWithStatus(Value("1"), Value("1"), [&o](const OrderRecords&) { o.succeeded(); },
                                            message(o));
         },
         Value()},
        {"pay records: an amount that is a list", DVPath::kPayRecords,
         Value::dictionary({{"code", 1}, {"data", list(Value::dictionary({{"z", "P1"}, {"b", list(6)}}))}}),
         [&](Outcome& o) {
             DVPayAPI::payRecordsWithStatus(Value("1"), Value("1"), [&o](const OrderRecords&) { o.succeeded(); },
                                            message(o));
         },
         Value()},
        {"SDK info: update url a list", DVPath::kSdkInfo,
         Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", list("u")}})}}),
         [&](Outcome& o) { DVPayAPI::doGetSdkInfo([&o](const Value& v) { o.succeeded(v); }, message(o)); },
         Value()},
        {"pay way: data no list", DVPath::kPayWays, Value::dictionary({{"code", 1}, {"data", "rows"}}),
         [&](Outcome& o) { DVPayAPI::GetPayWayssuccess([&o](const Value& v) { o.succeeded(v); }, message(o)); },
         Value()},
        {"pay way: style a text", DVPath::kPayWays,
         Value::dictionary({{"code", 1}, {"data", list(Value::dictionary({{"z", "two"}, {"d", "u"}}))}}),
         [&](Outcome& o) { DVPayAPI::GetPayWayssuccess([&o](const Value& v) { o.succeeded(v); }, message(o)); },
         Value()},
    };
    // Before each row the token is set and the box URL cleared, so the checks after the call can
    // tell whether the reply wrote either. Each row must produce exactly one failure call with the
    // server-error message and the row's code, and must leave both values as they were set.
    for (const Case& c : cases) {
        server.reply(c.path, c.reply);
        ShareVale::sharedInstance()->setLoginToken(Value("token-1"));
        ShareVale::sharedInstance()->iosWapBoxUrl = Value();
        Outcome outcome;
        c.send(outcome);
        waitFor(outcome);
        EXPECT_EQ(outcome.block, "failure") << c.name;
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_EQ(outcome.message, Value("服务器错误")) << c.name;
        EXPECT_EQ(outcome.code, c.code) << c.name;
        EXPECT_EQ(ShareVale::sharedInstance()->loginToken(), Value("token-1")) << c.name;
        EXPECT_TRUE(ShareVale::sharedInstance()->iosWapBoxUrl.isAbsent()) << c.name;
    }
}

// Statuses are whole numbers (or their decimal text): a status that only reads as 1 through
// Foundation's lenient number reading is no success.
TEST_F(HostileReply, AStatusThatIsNoWholeNumberIsNoSuccess) {
    // Neither 1.5, "1abc", true, [1] nor " 1" is a whole number or plain decimal text, so each one
    // fails, and the reply's x message reaches the failure block unchanged.
    for (const Value& status : {Value(1.5), Value("1abc"), Value(true), Value::array({1}), Value(" 1")}) {
        server.reply(DVPath::kPasswordLogin, Value::dictionary({{"z", status}, {"b", "bob"}, {"x", "拒绝"}}));
        Outcome outcome;
        DVLoginAPI::LonginWithUsername(
            Value("bob"), Value("pw"), [&](const LoginResult&) { outcome.succeeded(); },
            [&](const Value& m, const Value& c) { outcome.failed(m, c); });
        waitFor(outcome);
        EXPECT_EQ(outcome.block, "failure") << status.description();
        EXPECT_EQ(outcome.message, Value("拒绝")) << status.description();
    }
}

// A refusal's message that is no text is not shown as the printout of a list: the block gets no
// message, and the page its own text.
TEST_F(HostileReply, ARefusalMessageOfAnotherTypeReachesTheBlockAsNone) {
    // The refusal's x is a list, so the block gets an absent message, while the code 0 still comes
    // from z.
    server.reply(DVPath::kPasswordLogin,
                 Value::dictionary({{"z", 0}, {"x", Value::array({"密码", "错误"})}}));
    Outcome outcome;
    DVLoginAPI::LonginWithUsername(
        Value("bob"), Value("pw"), [&](const LoginResult&) { outcome.succeeded(); },
        [&](const Value& m, const Value& c) { outcome.failed(m, c); });
    waitFor(outcome);
    EXPECT_EQ(outcome.block, "failure");
    EXPECT_TRUE(outcome.message.isAbsent());
    EXPECT_EQ(outcome.code, Value(0));
}

}  // namespace
