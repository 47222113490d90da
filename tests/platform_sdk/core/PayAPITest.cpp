/*
 * Drives DVPayAPI's order, top-up, balance and info calls against the fixture's server. It checks
 * each request body and its key order, where missing values go, which callback each reply reaches
 * and what it passes, and the replies that reach neither callback. Order requests share two body
 * layouts, built by pageOrder and balanceOrder. Every check primes its path first and waits for
 * the request or an Outcome before reading sent(path).
 */
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"

namespace {

using oskit::Value;

// Supplies one fixed set of order fields and the two failure shapes DVPayAPI takes, with or
// without a code.
class PayAPI : public BuilderTest {
protected:
    // Returns a fresh copy on each call, so a test can blank fields of its own copy without
    // affecting other cases.
    DVOrderFields order() {
        DVOrderFields fields;
        fields.money = Value("6.00");
        fields.realMoney = Value("5.7");
        fields.cid = Value("c42");
        fields.sb = Value("1");
        fields.orderNumber = Value("17000000000001234");
        fields.discount = Value("0.95");
        fields.roleId = Value("r1");
        fields.serverId = Value("s2");
        fields.productName = Value("60元宝");
        fields.productDesc = Value("元宝x60");
        fields.cpExtend = Value("cp-9");
        return fields;
    }
    DVPayAPI::MessageFailure failure(Outcome& o) {
        return [&o](const Value& message) { o.failed(message); };
    }
    DVPayAPI::CodeFailure codeFailure(Outcome& o) {
        return [&o](const Value& message, const Value& code) { o.failed(message, code); };
    }
};

// The provider-app, web and H5 orders' layout, with its three differences.
Value pageOrder(const char* type, bool subsidy, const char* advertisingId) {
    // Builds the body shared by the app, web and H5 orders. Type, the optional sb and the
    // advertising id h are what differ, and keys are set in the order the request is expected to
    // send them.
    Value expected;
    expected.set("z", Value(type));
    // Only the H5 order omits sb, which is why its row passes false.
    if (subsidy) {
        expected.set("sb", Value("1"));
    }
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, Value>>{{"p", "6.00"},
                                                              {"xx", "0.95"},
                                                              {"b", "5.7"},
                                                              {"cid", "c42"},
                                                              {"c", "alice"},
                                                              {"d", "r1"},
                                                              {"e", "s2"},
                                                              {"f", "g7"},
                                                              {"x", "17000000000001234"},
                                                              {"y", "元宝x60"},
                                                              {"j", "a9"},
                                                              {"k", "ch3"},
                                                              {"tr", "alice-2"},
                                                              {"h", advertisingId},
                                                              {"l", "60元宝"},
                                                              {"n", "cp-9"},
                                                              {"os", "ios"}}) {
        // Setting keys one at a time keeps this order, which the key-order check in the test
        // compares.
        expected.set(key, value);
    }
    return expected;
}

// The balance layout carries the same order values under other keys: STORED-ID goes under c, the
// product name moves from l to k, and the order number is not sent at all.
Value balanceOrder(const char* type) {
    return Value::dictionary({{"z", type},
                              {"p", "6.00"},
                              {"xx", "0.95"},
                              {"b", "5.7"},
                              {"cid", "c42"},
                              {"sb", "1"},
                              {"c", "STORED-ID"},
                              {"d", "a9"},
                              {"e", "ch3"},
                              {"f", "alice"},
                              {"x", "r1"},
                              {"y", "cp-9"},
                              {"j", "g7"},
                              {"k", "60元宝"},
                              {"tr", "alice-2"},
                              {"h", "s2"},
                              {"l", "元宝x60"},
                              {"os", "ios"}});
}

// Each row primes its path with a reply refused under both z and code, fires the call with null
// callbacks and compares the body and its ordered keys.
TEST_F(PayAPI, EachRequestCarriesItsOwnLayout) {
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string path;
        Value expected;
    };
    // The web order's advertising id is LIVE-ID while the app order's is STORED-ID, even though
    // both use the page layout.
    const Case cases[] = {
        {"H5 order", [&] { DVPayAPI::doH5PayWithMoney(order(), Value("7"), nullptr, nullptr); },
         DVPath::kH5Order, pageOrder("7", false, "LIVE-ID")},
        {"app order",
         [&] { DVPayAPI::doAlipayAppPayWithMoney(order(), DVPath::kAppPayOtherOrder, nullptr, nullptr); },
         DVPath::kAppPayOtherOrder, pageOrder("zfb", true, "STORED-ID")},
        {"web order", [&] { DVPayAPI::doWxPayWithMoney(order(), DVPath::kWebPayOrder, nullptr, nullptr); },
         DVPath::kWebPayOrder, pageOrder("wx", true, "LIVE-ID")},
        // The coin order is given an order number and never sends it.
        {"coin order", [&] { DVPayAPI::doPtbPayWithMoney(order(), nullptr, nullptr); }, DVPath::kCoinOrder,
         balanceOrder("ptb")},
        {"voucher order", [&] { DVPayAPI::doDjqPayWithMoney(order(), nullptr, nullptr); },
         DVPath::kVoucherOrder, balanceOrder("djq")},
        {"star-coin order", [&] { DVPayAPI::doStarsPayWithMoney(order(), nullptr, nullptr); },
         DVPath::kStarCoinOrder, balanceOrder("xb")},
        {"app top-up", [&] { DVPayAPI::doBuyPtbByAlipayWithMoney(Value("30"), nullptr, nullptr); },
         DVPath::kCoinTopUpAppPay,
         Value::dictionary({{"z", "zfb"},
                            {"b", "30"},
                            {"c", "alice"},
                            {"os", "ios"},
                            {"h", "LIVE-ID"},
                            {"j", "g7"},
                            {"k", "ch3"}})},
        {"web top-up", [&] { DVPayAPI::doBuyPtbByWxWithMoney(Value("30"), nullptr, nullptr); },
         DVPath::kCoinTopUpWebPay,
         Value::dictionary({{"z", "wx"},
                            {"b", "30"},
                            {"c", "alice"},
                            {"os", "ios"},
                            {"h", "LIVE-ID"},
                            {"j", "g7"},
                            {"k", "ch3"}})},
        {"coin balance", [&] { DVPayAPI::GetMyPtbMoneyWithsuccess(nullptr, nullptr); }, DVPath::kCoinBalance,
         Value::dictionary({{"z", "a9"}, {"b", "alice"}})},
        {"voucher balance", [&] { DVPayAPI::GetMyDiscountMoneyWithsuccess(nullptr, nullptr); },
         DVPath::kVoucherBalance, Value::dictionary({{"z", "a9"}, {"b", "alice"}, {"c", "g7"}})},
        {"SDK info", [&] { DVPayAPI::doGetSdkInfo(nullptr, nullptr); }, DVPath::kSdkInfo,
         Value::dictionary({{"z", "a9"}, {"x", "ios"}, {"v", "4"}, {"g", "g7"}, {"f", "ch3"}})},
        {"pay records", [&] { DVPayAPI::payRecordsWithStatus(Value("2"), Value("1"), nullptr, nullptr); },
         DVPath::kPayRecords, Value::dictionary({{"z", "alice"}, {"b", "a9"}, {"c", "2"}, {"d", "1"}})},
        {"pay way", [&] { DVPayAPI::GetPayWayssuccess(nullptr, nullptr); }, DVPath::kPayWays,
         Value::dictionary({{"z", "a9"}, {"b", "g7"}, {"h", "LIVE-ID"}, {"os", "ios"}})},
    };
    // Never filled, because every callback is null; it only lets waitFor wait on the path.
    Outcome none;
    for (const Case& c : cases) {
        server.reply(c.path, Value::dictionary({{"z", 0}, {"code", 0}}));
        c.send();
        waitFor(none, c.path);
        EXPECT_EQ(sent(c.path), c.expected) << c.name;
        EXPECT_EQ(keysOf(sent(c.path)), keysOf(c.expected)) << c.name;
    }
}

// The two request styles treat missing values differently. Keyed order bodies leave out the keys
// of absent fields, while the balance request sends an absent user name as empty text under b.
TEST_F(PayAPI, MissingValuesLeaveKeysOutOfKeyedRequestsAndGoAsEmptyTextInFieldRequests) {
    Outcome none;
    DVOrderFields fields = order();
    fields.cid = Value();
    fields.sb = Value();
    server.reply(DVPath::kCoinOrder, Value::dictionary({{"z", 0}}));
    DVPayAPI::doPtbPayWithMoney(fields, nullptr, nullptr);
    waitFor(none, DVPath::kCoinOrder);
    const Value sentOrder = sent(DVPath::kCoinOrder);
    EXPECT_FALSE(sentOrder.dictionary().contains("cid"));
    EXPECT_FALSE(sentOrder.dictionary().contains("sb"));

    // Clears the session user name, which the balance request then sends as empty text.
    ShareVale::sharedInstance()->setUserName(Value());
    server.reply(DVPath::kCoinBalance, Value::dictionary({{"z", 0}}));
    DVPayAPI::GetMyPtbMoneyWithsuccess(nullptr, nullptr);
    waitFor(none, DVPath::kCoinBalance);
    EXPECT_EQ(sent(DVPath::kCoinBalance), Value::dictionary({{"z", "a9"}, {"b", ""}}));
}

// Each row primes a reply kind, fires one of the lambdas below and checks the road taken. It also
// checks what the success block kept, or the failure message and code. Two failure rules show up
// here. A reply code of 11 (integer or text, under z or code) reaches failure with the text "11"
// as message, and an undecodable reply gets a fixed message from the web order but absent values
// from the star-coin order.
TEST_F(PayAPI, EachReplyTakesItsRoad) {
    struct Case {
        const char* name;
        std::string path;
        Reply reply;
        Value value;
        std::function<void(Outcome&)> send;
        const char* block;
        Value message;  // failure message, or what the success block kept
        Value code;
    };
    // Each lambda keeps one field of the success model in outcome.model, so rows can check what
    // the success block received.
    auto appOrder = [this](Outcome& o) {
        DVPayAPI::doAlipayAppPayWithMoney(
            order(), DVPath::kAppPayOrder, [&o](const AlipayInfo& info) { o.succeeded(info.signStr); },
            failure(o));
    };
    auto webOrder = [this](Outcome& o) {
        DVPayAPI::doWxPayWithMoney(
            order(), DVPath::kWebPayOrder, [&o](const NotifyServer& n) { o.succeeded(n.url); }, failure(o));
    };
    auto h5Order = [this](Outcome& o) {
        DVPayAPI::doH5PayWithMoney(
            order(), Value("6"),
            [&o](const NotifyServer& n) {
                // Keeps both url and messge as a two-item array so one Value comparison checks
                // both fields.
                o.succeeded(Value::array({n.url, n.messge}));
            },
            failure(o));
    };
    auto coinOrder = [this](Outcome& o) {
        DVPayAPI::doPtbPayWithMoney(
            order(), [&o](const PtbPay& p) { o.succeeded(p.mesage); }, codeFailure(o));
    };
    auto starOrder = [this](Outcome& o) {
        DVPayAPI::doStarsPayWithMoney(
            order(), [&o](const DiscountPayWay& p) { o.succeeded(p.mesage); }, codeFailure(o));
    };
    auto coinBalance = [this](Outcome& o) {
        DVPayAPI::GetMyPtbMoneyWithsuccess([&o](const GetMyPtbResult& r) { o.succeeded(r.ptb); }, failure(o));
    };
    auto payWay = [this](Outcome& o) {
        DVPayAPI::GetPayWayssuccess([&o](const Value& v) { o.succeeded(v); }, failure(o));
    };
    auto webTopUp = [this](Outcome& o) {
        DVPayAPI::doBuyPtbByWxWithMoney(
            Value("30"),
            [&o](const NotifyServer& n) {
                o.succeeded(Value::array({n.url, n.messge}));
            },
            failure(o));
    };
    // In the web-order success row, code 1 decides success even though z is 0, and data becomes
    // the url. The coin-balance rows show that integer 1 and text "1" both succeed while text "01"
    // fails, so the check is not a numeric one.
    const Case cases[] = {
        {"app order accepted",
         DVPath::kAppPayOrder,
         Reply::Value,
         Value::dictionary({{"z", 1}, {"c", "signed=1"}}),
         appOrder,
         "success",
         Value("signed=1"),
         {}},
        {"app order paid by discounts",
         DVPath::kAppPayOrder,
         Reply::Value,
         Value::dictionary({{"z", 11}, {"b", "无需支付"}}),
         appOrder,
         "failure",
         Value("11"),
         {}},
        {"app order refused",
         DVPath::kAppPayOrder,
         Reply::Value,
         Value::dictionary({{"z", 0}, {"b", "关闭"}}),
         appOrder,
         "failure",
         Value("关闭"),
         {}},
        {"app order broken",
         DVPath::kAppPayOrder,
         Reply::Broken,
         {},
         appOrder,
         "failure",
         Value("服务器错误"),
         {}},
        {"web order accepted",
         DVPath::kWebPayOrder,
         Reply::Value,
         Value::dictionary({{"code", 1}, {"data", "https://pay/page"}, {"z", 0}, {"c", "no"}}),
         webOrder,
         "success",
         Value("https://pay/page"),
         {}},
        {"web order paid by discounts",
         DVPath::kWebPayOrder,
         Reply::Value,
         Value::dictionary({{"code", "11"}}),
         webOrder,
         "failure",
         Value("11"),
         {}},
        {"web order refused",
         DVPath::kWebPayOrder,
         Reply::Value,
         Value::dictionary({{"code", 0}, {"msg", "维护中"}, {"b", "no"}}),
         webOrder,
         "failure",
         Value("维护中"),
         {}},
        {"web order undecodable",
         DVPath::kWebPayOrder,
         Reply::Undecodable,
         {},
         webOrder,
         "failure",
         Value("服务器错误"),
         {}},
        {"H5 order accepted",
         DVPath::kH5Order,
         Reply::Value,
         Value::dictionary({{"z", 1}, {"c", "https://h5"}, {"b", "去支付"}}),
         h5Order,
         "success",
         Value::array({"https://h5", "去支付"}),
         {}},
        {"H5 order paid by discounts",
         DVPath::kH5Order,
         Reply::Value,
         Value::dictionary({{"z", "11"}}),
         h5Order,
         "failure",
         Value("11"),
         {}},
        {"coin order accepted",
         DVPath::kCoinOrder,
         Reply::Value,
         Value::dictionary({{"z", 1}, {"c", "支付成功"}}),
         coinOrder,
         "success",
         Value("支付成功"),
         {}},
        {"coin order refused", DVPath::kCoinOrder, Reply::Value,
         Value::dictionary({{"z", -4}, {"c", "余额不足"}}), coinOrder, "failure", Value("余额不足"),
         Value(-4)},
        {"coin order broken",
         DVPath::kCoinOrder,
         Reply::Broken,
         {},
         coinOrder,
         "failure",
         Value("服务器错误"),
         Value("501")},
        {"star order undecodable",
         DVPath::kStarCoinOrder,
         Reply::Undecodable,
         {},
         starOrder,
         "failure",
         Value(),
         Value()},
        {"coin balance as number",
         DVPath::kCoinBalance,
         Reply::Value,
         Value::dictionary({{"z", 1}, {"b", 120}}),
         coinBalance,
         "success",
         Value(120),
         {}},
        {"coin balance as text",
         DVPath::kCoinBalance,
         Reply::Value,
         Value::dictionary({{"z", "1"}, {"b", "120"}}),
         coinBalance,
         "success",
         Value("120"),
         {}},
        {"coin balance text 01 is no success",
         DVPath::kCoinBalance,
         Reply::Value,
         Value::dictionary({{"z", "01"}, {"c", "x"}}),
         coinBalance,
         "failure",
         Value("x"),
         {}},
        {"coin balance broken",
         DVPath::kCoinBalance,
         Reply::Broken,
         {},
         coinBalance,
         "failure",
         Value("无法连接服务器"),
         {}},
        {"pay way row",
         DVPath::kPayWays,
         Reply::Value,
         Value::dictionary({{"code", 1},
                            {"data", Value::array({Value::dictionary({{"z", 1}, {"d", "a"}}),
                                                   Value::dictionary({{"z", "2"}, {"d", "b"}}),
                                                   Value::dictionary({{"z", 2}, {"d", "c"}})})}}),
         payWay,
         "success",
         Value("b"),
         {}},
        {"pay way refused",
         DVPath::kPayWays,
         Reply::Value,
         Value::dictionary({{"code", 0}, {"msg", "无"}}),
         payWay,
         "failure",
         Value("无"),
         {}},
        {"web top-up accepted",
         DVPath::kCoinTopUpWebPay,
         Reply::Value,
         Value::dictionary({{"z", 1}, {"c", "https://top"}, {"b", "ok"}}),
         webTopUp,
         "success",
         Value::array({"https://top", "ok"}),
         {}},
    };
    // A fresh Outcome per row keeps calls and fields from leaking between rows that share a path.
    for (const Case& c : cases) {
        serve(c.path, c.reply, c.value);
        Outcome outcome;
        c.send(outcome);
        waitFor(outcome);
        EXPECT_EQ(outcome.block, c.block) << c.name;
        EXPECT_EQ(outcome.calls, 1) << c.name;
        // The message column doubles as the success model, so success and failure rows share one
        // comparison. Code is compared on every row, and stays empty for calls whose failure has
        // no code.
        EXPECT_EQ(outcome.block == "success" ? outcome.model : outcome.message, c.message) << c.name;
        EXPECT_EQ(outcome.code, c.code) << c.name;
    }
}

// Some replies reach neither block: a refused SDK info reply, and a pay-way list with no row whose
// z is 2. The test counts the requests, waits for one more, then lets the loop run a little longer
// so a late callback would still be seen before it asserts zero calls.
TEST_F(PayAPI, RepliesThatCallNeitherBlock) {
    struct Case {
        const char* name;
        std::string path;
        Value reply;
        std::function<void(Outcome&)> send;
    };
    const Case cases[] = {
        {"SDK info refused", DVPath::kSdkInfo, Value::dictionary({{"code", 0}, {"msg", "x"}}),
         [this](Outcome& o) {
             DVPayAPI::doGetSdkInfo([&o](const Value& v) { o.succeeded(v); }, failure(o));
         }},
        {"pay way without a row 2", DVPath::kPayWays,
         Value::dictionary({{"code", 1}, {"data", Value::array({Value::dictionary({{"z", 1}})})}}),
         [this](Outcome& o) {
             DVPayAPI::GetPayWayssuccess([&o](const Value& v) { o.succeeded(v); }, failure(o));
         }},
    };
    for (const Case& c : cases) {
        server.reply(c.path, c.reply);
        // Reads the count before sending, since earlier requests on the same path in this test
        // already raised it.
        const std::size_t before = server.count(c.path);
        Outcome outcome;
        c.send(outcome);
        ASSERT_TRUE(runUntil([&] { return server.count(c.path) > before; })) << c.name;
        // The predicate is never true, so this simply runs the loop for 0.2 seconds.
        runUntil([] { return false; }, 0.2);
        EXPECT_EQ(outcome.calls, 0) << c.name;
    }

    Outcome data;
    server.reply(DVPath::kSdkInfo,
                 Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"qq", "10001"}})}}));
    // A code-1 reply passes its data dictionary to the success block, whose qq entry is checked
    // below.
    DVPayAPI::doGetSdkInfo([&](const Value& v) { data.succeeded(v); }, failure(data));
    waitFor(data);
    EXPECT_EQ(data.model["qq"], Value("10001"));
}

}  // namespace
