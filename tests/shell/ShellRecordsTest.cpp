/*
 * Tests how ShellRecords turns the game's JSON bridge values into the records handed to the
 * game-service client (order requests and role reports) and builds the login message sent back to
 * the game, plus its masked log form. Each test passes JSON text in and either compares the result
 * with a Value parsed from expected JSON or checks that the input is refused and what reason is
 * given. Expected records are written as JSON so that renamed, copied and added members can all be
 * read side by side.
 */
#include <gtest/gtest.h>

#include "oskit/foundation/ValueJson.h"
#include "shell/ShellRecords.h"
#include "tests/support/ValuePrinter.h"

using oskit::Value;

namespace {

// Parses expected or input JSON. On a parse failure it records a nonfatal failure naming the text
// and returns an empty Value, so the comparison that follows fails instead of dereferencing
// nothing.
Value json(const std::string& text) {
    std::optional<Value> value = oskit::valueFromJson(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : Value();
}

// A complete order as the game sends it. server_id, role_level and goods_num are numbers, and
// amount is text with a trailing zero.
constexpr const char* kPay = R"({"uid":"u1","cp_orderid":"CP-9","game_orderid":"G-9","server_id":3,
    "server_name":"North","role_id":"r7","role_name":"Ann Lee","role_level":12,"role_vip_level":"2",
    "amount":"6.50","goods_id":"g60","goods_name":"60 stars","goods_num":1})";

// The expected record renames uid to chl_uid and role_vip_level to vip_level. It copies goods_name
// into goods_desc and cp_orderid into extra, and adds role_balance "0", coin "0" and party_name
// "".
TEST(OrderRequest, GameMembersAreRenamedCopiedUnchangedAndFixedOnesAdded) {
    std::optional<Value> order = ShellRecords::makeOrderRequest(kPay);
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, json(R"({"chl_uid":"u1","cp_orderid":"CP-9","server_id":3,"server_name":"North",
        "role_id":"r7","role_name":"Ann Lee","role_balance":"0","role_level":12,"vip_level":"2",
        "party_name":"","amount":"6.50","coin":"0","goods_id":"g60","goods_name":"60 stars","goods_num":1,
        "goods_desc":"60 stars","extra":"CP-9"})"));
    // Numbers stay numbers and the amount keeps its fraction as written.
    EXPECT_TRUE((*order)["server_id"].isInteger());
    // Kept as text, "6.50" keeps its trailing zero, which would be lost if it became the number
    // 6.5.
    EXPECT_EQ((*order)["amount"].string(), "6.50");
    // Read and logged only.
    EXPECT_FALSE((*order)["game_orderid"]);
}

// Here amount is the number 6 and role_name is null. Both missing members and null ones leave
// their output member out, but extra is still copied from cp_orderid "c".
TEST(OrderRequest, OptionalMembersThatAreMissingOrNullAreLeftOut) {
    std::optional<Value> order = ShellRecords::makeOrderRequest(
        R"({"cp_orderid":"c","amount":6,"goods_name":"g","server_id":"1","role_id":"r","role_name":null})");
    ASSERT_TRUE(order);
    for (const char* member : {"chl_uid", "server_name", "role_name", "role_level", "vip_level", "goods_id", "goods_num"}) {
        EXPECT_FALSE((*order)[member]) << member;
    }
    EXPECT_EQ((*order)["extra"], Value("c"));
}

// Each case passes if the error contains its reason anywhere, so the message may carry more text
// around it.
TEST(OrderRequest, ValuesThatAreNoOrderAreRefusedWithAReason) {
    struct Case {
        const char* name;
        const char* value;
        const char* reason;
    };
    // Three hundred opening brackets with nothing closed; this input is refused as not JSON.
    const std::string deep(300, '[');
    const Case cases[] = {
        {"empty text", "", "not JSON"},
        {"not JSON", "{cp_orderid:1}", "not JSON"},
        {"array", R"([{"cp_orderid":"c"}])", "not a JSON object"},
        {"number", "6", "not JSON"},  // a bare number is no JSON text here
        {"text", R"("pay")", "not JSON"},
        {"no amount", R"({"cp_orderid":"c","goods_name":"g","server_id":"1","role_id":"r"})", "no \"amount\""},
        {"empty order id", R"({"cp_orderid":"","amount":"6","goods_name":"g","server_id":"1","role_id":"r"})",
         "no \"cp_orderid\""},
        {"object amount", R"({"cp_orderid":"c","amount":{},"goods_name":"g","server_id":"1","role_id":"r"})",
         "no \"amount\""},
        {"deeply nested", deep.c_str(), "not JSON"},
        {"list goods id", R"({"cp_orderid":"c","amount":"6","goods_name":"g","server_id":"1","role_id":"r",
            "goods_id":["g1","g2"]})", "\"goods_id\" is not a text or a number"},
        {"dictionary role name", R"({"cp_orderid":"c","amount":"6","goods_name":"g","server_id":"1","role_id":"r",
            "role_name":{"first":"Ann"}})", "\"role_name\" is not a text or a number"},
        {"list game uid", R"({"cp_orderid":"c","amount":"6","goods_name":"g","server_id":"1","role_id":"r",
            "uid":[[[1]]]})", "\"uid\" is not a text or a number"},
    };
    // The error goes out through the pointer; every case is expected both to return no record and
    // to name its reason.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ShellRecords::makeOrderRequest(c.value, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(RoleReport, TypeIsTheDecimalTextOfItsIntegerValue) {
    struct Case {
        const char* type;  // the JSON of the game's "type", or null for none
        const char* expected;
    };
    // Worked cases: 1 and "1" give "1", 2.0 gives "2", true gives "1", and both "x" and a missing
    // type give "0".
    const Case cases[] = {{"1", "1"}, {"\"1\"", "1"}, {nullptr, "0"}, {"2.0", "2"}, {"\"x\"", "0"}, {"true", "1"}};
    for (const Case& c : cases) {
        // For the 2.0 case this builds {"server_id":"1","role_id":"r","type":2.0}.
        std::string value = R"({"server_id":"1","role_id":"r")";
        if (c.type) {
            value += std::string(R"(,"type":)") + c.type;
        }
        value += "}";
        std::optional<Value> role = ShellRecords::makeRoleReport(value);
        ASSERT_TRUE(role) << value;
        EXPECT_EQ((*role)["type"], Value(c.expected)) << value;
        EXPECT_EQ((*role)["role_balance"], Value("0"));
    }
}

// type 1 becomes text "1", role_vip_level is renamed vip_level, friendlist is kept as an array,
// and role_balance "0" is added.
TEST(RoleReport, MembersAreCopiedAndRenamed) {
    std::optional<Value> role = ShellRecords::makeRoleReport(R"({"type":1,"server_id":"1","server_name":"North",
        "role_id":"r","role_name":"Ann Lee","role_vip_level":3,"party_id":"p","friendlist":["a","b"]})");
    ASSERT_TRUE(role);
    EXPECT_EQ(*role, json(R"({"type":"1","server_id":"1","server_name":"North","role_id":"r","role_name":"Ann Lee",
        "vip_level":3,"party_id":"p","role_balance":"0","friendlist":["a","b"]})"));
}

// Refused inputs include empty text, non-objects, a missing server_id, a null role_id, and an
// object or array where text or a number belongs. Only a non-empty error is required.
TEST(RoleReport, ValuesThatAreNoRoleAreRefused) {
    for (const char* value : {"", "[]", "null", R"({"role_id":"r"})", R"({"server_id":"1","role_id":null})",
                              R"({"server_id":"1","role_id":"r","role_name":{"a":1}})",
                              R"({"server_id":"1","role_id":"r","role_vip_level":[3]})",
                              R"({"server_id":"1","role_id":"r","party_name":[]})"}) {
        std::string error;
        EXPECT_FALSE(ShellRecords::makeRoleReport(value, &error)) << value;
        EXPECT_FALSE(error.empty()) << value;
    }
}

// The number uid 1234 becomes "1234", the token's escaped quote and backslash survive the round
// trip, and the switches Value("1") and Value(0) become "1" and "0".
TEST(LoginMessage, ALoginCarriesUidTokenAndTheInitSwitchesAsJson) {
    const Value login = json(R"({"code":1,"msg":"ok","uid":1234,"token":"t\"ok\\en","username":"ann"})");
    const std::string message = ShellRecords::makeLoginMessage(login, Value("1"), Value(0));
    EXPECT_EQ(message, R"({"uid":"1234","token":"t\"ok\\en","params":{"show_activity":"1","show_source":"0"}})");
    // Switches the init result lacked are written as the platform prints nothing.
    EXPECT_EQ(json(ShellRecords::makeLoginMessage(login, Value(), Value("a b")))["params"],
              json(R"j({"show_activity":"(null)","show_source":"a b"})j"));
}

// A wrong code, a missing token or a missing code all give an empty uid and token, a code member,
// and the login's msg copied through.
TEST(LoginMessage, AFailedLoginIsSentAsAFailureTheGameCanRecognise) {
    const Value cases[] = {
        json(R"({"code":"0","msg":"wrong password"})"),
        json(R"({"code":1,"msg":"ok","uid":"5"})"),  // no token
        json(R"({"msg":"no code","uid":"5","token":"t"})"),
    };
    for (const Value& login : cases) {
        const Value message = json(ShellRecords::makeLoginMessage(login, Value("1"), Value("1")));
        EXPECT_EQ(message["uid"], Value("")) << login.description();
        EXPECT_EQ(message["token"], Value("")) << login.description();
        EXPECT_TRUE(message["code"]) << login.description();
        EXPECT_EQ(message["msg"], login["msg"]) << login.description();
    }
}

// The logged form swaps the token for "***" and keeps uid. Text that cannot be read is replaced by
// a fixed placeholder instead of being echoed.
TEST(LoginMessage, TheLoggedFormMasksTheToken) {
    const std::string message =
        ShellRecords::makeLoginMessage(json(R"({"code":"1","uid":"9","token":"SECRET-TOKEN"})"), Value("1"), Value("1"));
    const std::string masked = ShellRecords::maskedLoginMessage(message);
    EXPECT_EQ(masked.find("SECRET-TOKEN"), std::string::npos);
    EXPECT_EQ(json(masked)["token"], Value("***"));
    EXPECT_EQ(json(masked)["uid"], Value("9"));
    EXPECT_EQ(ShellRecords::maskedLoginMessage("garbage SECRET"), "(unreadable login message)");
}

}  // namespace
