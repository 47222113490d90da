/*
 * Checks the answers of the channel adapter. These cover the notification name and userInfo chosen
 * from each notify info's state, the real-name info read from the helper's status, amount and
 * role-report texts, and fixed names. They also cover how user and order updates land in the
 * shared adapter state, and the order in which the channel code is looked up. The adapter, the
 * helper and the adapter state are shared instances. Each test that changes one of them resets it
 * at the end so later tests start clean.
 */
#include <gtest/gtest.h>

#include "channel_sdk/ChannelAdapterProtocol.h"
#include "platform_sdk/channel_adapter/ChannelAdapter.h"
#include "platform_sdk/channel_adapter/ChannelAdapterState.h"
#include "platform_sdk/channel_adapter/ChannelNotifyInfo.h"
#include "platform_sdk/core/ChannelConfiguration.h"
#include "platform_sdk/core/DVSettings.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"

namespace {

using oskit::Value;

TEST(ChannelNotices, NamesAndUserInfoFollowTheState) {
    struct Case {
        const char* what;
        std::string name;
        Value userInfo;
    };
    ChannelInitNotifyInfo initFailed;
    initFailed.state = 0;
    ChannelLoginNotifyInfo login;
    login.uid = "alice";
    login.userNick = "Alice";
    login.sessionId = "sign-1";
    ChannelLoginNotifyInfo loginWithoutSession = login;
    loginWithoutSession.sessionId.clear();
    loginWithoutSession.uid.clear();
    ChannelLoginNotifyInfo logout = login;
    logout.state = 2;
    ChannelRechargeNotifyInfo paid;
    paid.channelOrderID = "CH1";
    paid.cpOrderID = "cp-1";
    ChannelRechargeNotifyInfo stateTwo = paid;
    stateTwo.state = 2;
    ChannelRechargeNotifyInfo failed = paid;
    failed.state = 3;
    // Builds the recharge userInfo expected for a given error code. Only the code differs between
    // the three recharge cases, and sdkOrderId is always empty.
    const auto recharge = [](std::int64_t error) {
        return Value::dictionary({{"msg", "recharge message"},
                                  {"orderId", "CH1"},
                                  {"cpOrderId", "cp-1"},
                                  {"sdkOrderId", ""},
                                  {"error", error}});
    };
    const Case cases[] = {
        {"init", ChannelInitNotifyInfo::info().getNotifyName(), ChannelInitNotifyInfo::info().getNotifyDic()},
        {"init failed", initFailed.getNotifyName(), initFailed.getNotifyDic()},
        {"login", login.getNotifyName(), login.getNotifyDic()},
        {"login without texts", loginWithoutSession.getNotifyName(), loginWithoutSession.getNotifyDic()},
        {"logout", logout.getNotifyName(), logout.getNotifyDic()},
        {"paid", paid.getNotifyName(), paid.getNotifyDic()},
        {"state 2", stateTwo.getNotifyName(), stateTwo.getNotifyDic()},
        {"failed", failed.getNotifyName(), failed.getNotifyDic()},
    };
    // Expected results: a default init reports success and state 0 reports failure with -1. A
    // login lists userId and sessionId only when they are non-empty. Login state 2 becomes a
    // logout notice. Recharge state 2 gives -32, state 3 gives -31, and the default gives 0.
    const Case expected[] = {
        {"init", ChannelAdapterInitNotification, Value::dictionary({{"error", 0}, {"msg", "channel init success"}})},
        {"init failed", ChannelAdapterInitNotification, Value::dictionary({{"error", -1}, {"msg", "channel init fail"}})},
        {"login", ChannelAdapterLoginNotification,
         Value::dictionary({{"error", 0}, {"msg", "login success"}, {"userId", "alice"}, {"sessionId", "sign-1"}})},
        {"login without texts", ChannelAdapterLoginNotification,
         Value::dictionary({{"error", 0}, {"msg", "login success"}})},
        {"logout", ChannelAdapterLogoutNotification, Value::dictionary({{"error", 0}, {"msg", "logout"}})},
        {"paid", ChannelAdapterRechargeNotification, recharge(0)},
        {"state 2", ChannelAdapterRechargeNotification, recharge(-32)},
        {"failed", ChannelAdapterRechargeNotification, recharge(-31)},
    };
    // The two arrays are paired by index, so a case added to one must go at the same place in the
    // other.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].name, expected[i].name) << cases[i].what;
        EXPECT_EQ(cases[i].userInfo, expected[i].userInfo) << cases[i].what;
    }
}

TEST(ChannelAdapterAnswers, RealNameAgeFollowsTheStatus) {
    struct Case {
        Value status;
        bool realName;
        std::int64_t age;
    } cases[] = {
        {Value("2"), true, 10}, {Value("1"), true, 20}, {Value("3"), true, 20},  {Value("0"), false, -1},
        {Value(), false, -1},   {Value("x"), false, -1}, {Value("02"), true, 10},
    };
    ChannelAdapter& adapter = *ChannelAdapter::sharedInstance();
    for (const Case& c : cases) {
        ChannelHelper::sharedInstance().rzStatus = c.status;
        const Value info = adapter.realNameInfo();
        EXPECT_EQ(info, Value::dictionary({{"realName", c.realName}, {"age", c.age}, {"realResumeGame", true}, {"other", ""}}))
            << c.status.description();
    }
    // The status is stored in the shared helper, so it is reset here so that later tests see the
    // default.
    ChannelHelper::sharedInstance().reset();
}

TEST(ChannelAdapterAnswers, AmountsRoleTextsAndFixedNames) {
    for (const auto& [given, text] : {std::pair{"6", "6.00"}, {"0.1", "0.10"}, {"648", "648.00"},
                                      {"16777217.01", "16777217.01"}, {"6.05", "6.05"}}) {
        EXPECT_EQ(ChannelAdapter::amountText(*Money::parse(given)), text) << given;
    }
    EXPECT_EQ(ChannelAdapter::roleReportText(1), "提交成功");
    EXPECT_EQ(ChannelAdapter::roleReportText(0), "服务连接失败");
    EXPECT_EQ(ChannelAdapter::roleReportText(2), "信息不全");
    // Codes 0, 1 and 2 have their own texts; any other code is shown as its number.
    EXPECT_EQ(ChannelAdapter::roleReportText(7), "7");
    ChannelAdapter& adapter = *ChannelAdapter::sharedInstance();
    EXPECT_EQ(adapter.channelName(), "Vornal_iOS");
    EXPECT_EQ(adapter.channelVersion(), "3.2");
    EXPECT_EQ(adapter.frameworkVersion(), "v1");
}

TEST(ChannelAdapterAnswers, UserUpdatesTakeOnlyNonEmptyTextsAndDataIsReplaced) {
    ChannelAdapter& adapter = *ChannelAdapter::sharedInstance();
    ChannelAdapterState& state = ChannelAdapterState::defaultCooperater();
    state.reset();
    EXPECT_TRUE(adapter.userId().isAbsent()) << "none before the first login";
    adapter.updateUserId(Value("u-1"));
    // userId keeps "u-1" because empty text and a number are ignored, and an absent nick is
    // ignored too. User data is replaced as a whole rather than merged, and order data that is not
    // a dictionary leaves an empty dictionary.
    adapter.updateUserId(Value(""));
    adapter.updateUserId(Value(42));
    adapter.updateUserNick(Value("nick"));
    adapter.updateUserNick(Value());
    EXPECT_EQ(adapter.userId(), Value("u-1"));
    EXPECT_EQ(adapter.userNick(), Value("nick"));
    adapter.updateUserData(Value::dictionary({{"a", 1}, {"b", 2}}));
    adapter.updateUserData(Value::dictionary({{"c", 3}}));
    EXPECT_EQ(state.userDict, Value::dictionary({{"c", 3}}));
    adapter.updateOrderData(Value("not a dictionary"));
    EXPECT_EQ(state.payDict, Value(oskit::ValueDictionary()));
    state.reset();
}

// The channel code: the start configuration's, else the file's (none when it lacks the key), else "977".
class ChannelCodeTest : public PlatformTest {};

TEST_F(ChannelCodeTest, StartConfigurationThenFileThenTheDefault) {
    ChannelAdapter& adapter = *ChannelAdapter::sharedInstance();
    ChannelAdapterState& state = ChannelAdapterState::defaultCooperater();
    const auto writeFile = [&](const Value& dictionary) {
        // The file is written through the configuration's own encryption, as the adapter expects
        // to read it.
        scratch.write("bundle/VornalConfig.cfg", *ChannelConfiguration::encryptConfiguration(dictionary, "tebqorvil"));
    };
    struct Case {
        const char* what;
        Value start;
        Value file;  // absent: no file
        Value code;
    } cases[] = {
        {"start holds it", Value::dictionary({{"channel_type", 1234}}), Value::dictionary({{"channel_type", "55"}}),
         Value(1234)},
        {"nothing anywhere", Value(), Value(), Value("977")},
        {"empty start, file holds it", Value(oskit::ValueDictionary()), Value::dictionary({{"channel_type", "55"}}),
         Value("55")},
        {"start without it, file holds it", Value::dictionary({{"other", 1}}),
         Value::dictionary({{"channel_type", "56"}}), Value("56")},
        {"file without it", Value(), Value::dictionary({{"appkey", "k"}}), Value()},
    };
    for (const Case& c : cases) {
        // The file is removed before each case so that one case's file cannot answer the next
        // case.
        std::filesystem::remove(scratch / "bundle/VornalConfig.cfg");
        if (!c.file.isAbsent()) {
            writeFile(c.file);
        }
        state.channelCfgDic = c.start;
        // A number in the start configuration is returned as a number (1234), and the file's value
        // is returned as text ("55"). A file without the key gives an absent value rather than
        // "977".
        EXPECT_EQ(adapter.channelCode(), c.code) << c.what;
    }
    state.reset();
}

}  // namespace
