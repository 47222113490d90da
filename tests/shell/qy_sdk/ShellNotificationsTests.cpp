/*
 * Checks how the shell turns operator replies into the dictionaries handed to the game. It covers
 * the success rule the records share; the init, login, order, logout, role-report and
 * channel-login records; and the JSON text the statistics API writes. Each test builds replies
 * from literal dictionaries and compares whole Values, so an extra or missing key fails as surely
 * as a wrong value does.
 */
#include <gtest/gtest.h>

#include "shell/qy_sdk/ChannelLoginInfo.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "tests/support/ValuePrinter.h"

namespace {

using oskit::Value;

// Builds a minimal reply with a fixed "msg", so only the code's kind and text vary between cases.
Value replyWithCode(Value code) {
    return Value::dictionary({{"code", code}, {"msg", "m"}});
}

TEST(ShellNotifications, SuccessIsTheCodesPrintedFormOne) {
    struct Case {
        const char* name;
        Value code;
        bool success;
    };
    // Success means the code prints as exactly "1". The double 1.0 prints as "1" and passes, while
    // "01", "1.0" and " 1" are other texts and fail, as do an absent or a null code.
    const Case cases[] = {
        {"text 1", "1", true},          {"number 1", 1, true},
        {"double 1.0", 1.0, true},      {"text 01", "01", false},
        {"text 1.0", "1.0", false},     {"number 0", 0, false},
        {"text 0", "0", false},         {"absent", Value(), false},
        {"null", Value::null(), false}, {"text with blank", " 1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOperatorSuccess(replyWithCode(c.code)), c.success) << c.name;
    }
}

TEST(ShellNotifications, InitInfoCarriesTimeAndGameIdOnlyOnSuccess) {
    const Value data =
        Value::dictionary({{"time", 1700000001}, {"gameid", "3688"}, {"enable_activity", "1"}});
    // On success, "time" and "gameid" are lifted out of "data" to the top level beside the reply's
    // own keys; "enable_activity" stays only inside the kept "data".
    const Value success =
        InitCallBackInfo::fromReply(Value::dictionary({{"code", 1}, {"msg", "ok"}, {"data", data}}));
    EXPECT_EQ(success,
              Value::dictionary(
                  {{"time", 1700000001}, {"gameid", "3688"}, {"code", 1}, {"msg", "ok"}, {"data", data}}));
    // A failing code, here the text "0", adds nothing: the record is the reply as it came.
    const Value failure =
        InitCallBackInfo::fromReply(Value::dictionary({{"code", "0"}, {"msg", "closed"}, {"data", data}}));
    EXPECT_EQ(failure, Value::dictionary({{"code", "0"}, {"msg", "closed"}, {"data", data}}));
    // Nothing the reply lacks turns into a placeholder.
    EXPECT_EQ(InitCallBackInfo::fromReply(Value::dictionary({{"code", "1"}})),
              Value::dictionary({{"code", "1"}}));
}

TEST(ShellNotifications, LoginInfoKeepsTheServersTypesAndLeavesMissingValuesOut) {
    const Value data = Value::dictionary({{"uid", 90001},
                                          {"token", "t0k"},
                                          {"username", "Li Lei"},
                                          {"time", 1700000002},
                                          {"nickname", "lei"},
                                          {"other", "x"}});
    // The five login fields uid, token, username, time and nickname are copied to the top level
    // with the server's types, so uid stays the number 90001. Both "other" and "data" itself are
    // dropped.
    EXPECT_EQ(LoginCallBackInfo::fromReply(Value::dictionary({{"code", 1}, {"msg", "ok"}, {"data", data}})),
              Value::dictionary({{"code", 1},
                                 {"msg", "ok"},
                                 {"uid", 90001},
                                 {"token", "t0k"},
                                 {"username", "Li Lei"},
                                 {"time", 1700000002},
                                 {"nickname", "lei"}}));
    const Value refused =
        LoginCallBackInfo::fromReply(Value::dictionary({{"code", "-2"}, {"msg", "banned"}}));
    EXPECT_EQ(refused, Value::dictionary({{"code", "-2"}, {"msg", "banned"}}));
    // succeeded needs a success code plus a present, non-empty uid and token. The case without a
    // token and the case with an empty uid fail even though their code is "1".
    EXPECT_FALSE(LoginCallBackInfo::succeeded(refused));
    EXPECT_TRUE(LoginCallBackInfo::succeeded(Value::dictionary({{"code", "1"}, {"uid", 5}, {"token", "t"}})));
    EXPECT_FALSE(LoginCallBackInfo::succeeded(Value::dictionary({{"code", "1"}, {"uid", 5}})));
    EXPECT_FALSE(
        LoginCallBackInfo::succeeded(Value::dictionary({{"code", "1"}, {"uid", ""}, {"token", "t"}})));
}

TEST(ShellNotifications, OrderInfoShapesAndHowTheShopReadsThem) {
    struct Case {
        const char* name;
        Value info;
        Value expected;
        bool failure;
    };
    // refused reports code 1 in both cases and keeps the server's code, in its own kind, under
    // "server_code". paid reports 0 and notPaid reports 1, and paid leaves out amount and
    // cp_orderid when they are absent. isFailure is expected true for each code-1 shape and false
    // for code 0.
    const Case cases[] = {
        {"refused with a text code",
         OrderCallBackInfo::refused(Value::dictionary({{"code", "0"}, {"msg", "sold out"}})),
         Value::dictionary({{"code", 1}, {"msg", "sold out"}, {"server_code", "0"}}), true},
        {"refused with a number code",
         OrderCallBackInfo::refused(Value::dictionary({{"code", 2}, {"msg", "closed"}})),
         Value::dictionary({{"code", 1}, {"msg", "closed"}, {"server_code", 2}}), true},
        {"paid", OrderCallBackInfo::paid("ch-1", "op-1", "6.50", "cp-1"),
         Value::dictionary({{"orderID", "ch-1"},
                            {"cpOrderID", "op-1"},
                            {"amount", "6.50"},
                            {"code", 0},
                            {"cp_orderid", "cp-1"}}),
         false},
        {"paid before any order", OrderCallBackInfo::paid("ch-1", "op-1", Value(), Value()),
         Value::dictionary({{"orderID", "ch-1"}, {"cpOrderID", "op-1"}, {"code", 0}}), false},
        {"not paid", OrderCallBackInfo::notPaid("ch-2", "op-2", "6"),
         Value::dictionary({{"orderID", "ch-2"}, {"cpOrderID", "op-2"}, {"amount", "6"}, {"code", 1}}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.info, c.expected) << c.name;
        EXPECT_EQ(OrderCallBackInfo::isFailure(c.info), c.failure) << c.name;
    }
}

TEST(ShellNotifications, LogoutAndRoleReportRecords) {
    // Logout reads no reply: its record is fixed, with the code as the text "1".
    EXPECT_EQ(LogoutCallBackInfo::make(), Value::dictionary({{"code", "1"}, {"msg", "Success"}}));
    const Value role = Value::dictionary({{"roleName", "Old Wang"}});
    // The role is attached under "Userinfo" only when the reply succeeds; the failing reply comes
    // back without it.
    EXPECT_EQ(RoleReportCallBackInfo::fromReply(Value::dictionary({{"code", 1}, {"msg", "ok"}}), role),
              Value::dictionary({{"code", 1}, {"msg", "ok"}, {"Userinfo", role}}));
    EXPECT_EQ(RoleReportCallBackInfo::fromReply(Value::dictionary({{"code", "0"}, {"msg", "no"}}), role),
              Value::dictionary({{"code", "0"}, {"msg", "no"}}));
}

TEST(ShellNotifications, ChannelLoginInfoHasExactlyItsFourKeys) {
    // An absent token and custom channel are left out rather than sent as empty texts.
    EXPECT_EQ(ChannelLoginInfo::make("key", "u1", "tok", "cc"),
              Value::dictionary(
                  {{"chl_appid", "key"}, {"chl_uid", "u1"}, {"chl_token", "tok"}, {"customchl", "cc"}}));
    EXPECT_EQ(ChannelLoginInfo::make("key", "u1", Value(), Value()),
              Value::dictionary({{"chl_appid", "key"}, {"chl_uid", "u1"}}));
}

TEST(GameServiceJson, WrittenByAJsonWriter) {
    struct Case {
        const char* name;
        Value dictionary;
        const char* json;
    };
    // The writer escapes quotes, backslashes and newlines, keeps 6.5 and 2 as numbers, and keeps
    // blanks inside strings. A value JSON cannot hold, here raw data, turns the whole result into
    // "{}" rather than a partial object.
    const Case cases[] = {
        {"empty", Value(oskit::ValueDictionary{}), "{}"},
        {"blanks inside strings stay", Value::dictionary({{"role_name", "Old  Wang "}, {"type", "1"}}),
         R"({"role_name":"Old  Wang ","type":"1"})"},
        {"quotes and controls are escaped", Value::dictionary({{"name", "a\"b\\c\nd"}}),
         R"({"name":"a\"b\\c\nd"})"},
        {"numbers keep their kind", Value::dictionary({{"amount", 6.5}, {"count", 2}}),
         R"({"amount":6.5,"count":2})"},
        {"not JSON", Value::dictionary({{"bytes", Value::data("\x01")}}), "{}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatisticsSDKAPI::convertToJsonData(c.dictionary), c.json) << c.name;
    }
}

}  // namespace
