/*
 * Checks the channel SDK's self-contained pieces and its failure path. Role-record setters turn
 * absent values into defaults and numbers into text. Server request and reply signatures are MD5
 * over key-sorted pairs with the key appended. Settings are read from a dictionary over built-in
 * defaults. A start is tried with no adapter class registered. The start test uses the shared SDK,
 * the shared adapter registry and the default notification centre, so it ends with reset to leave
 * the singleton clean for later tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_sdk/ChannelAdapterRegistry.h"
#include "channel_sdk/ChannelRecords.h"
#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKServer.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/NotificationCenter.h"

namespace {

using oskit::Value;

// Each case feeds one value to all four setters. Missing and null become empty text for party name
// and profession but "0" for creation time and fight power. Numbers become their plain decimal
// text, so 1.5 stays "1.5".
TEST(ChannelRecords, RoleSettersNormaliseMissingValuesAndWriteNumbersAsText) {
    struct Case {
        Value given;
        std::string party, created, power, profession;
    } cases[] = {
        {Value(), "", "0", "0", ""},
        {Value::null(), "", "0", "0", ""},
        {Value(12), "12", "12", "12", "12"},
        {Value(1.5), "1.5", "1.5", "1.5", "1.5"},
        {Value("剑士"), "剑士", "剑士", "剑士", "剑士"},
    };
    for (const Case& c : cases) {
        ChannelRoleInfo role;
        role.setPartyName(c.given);
        role.setRoleCreatTime(c.given);
        role.setFightPower(c.given);
        role.setProfession(c.given);
        EXPECT_EQ(role.partyName(), c.party) << c.given.description();
        EXPECT_EQ(role.roleCreatTime(), c.created);
        EXPECT_EQ(role.fightPower(), c.power);
        EXPECT_EQ(role.profession(), c.profession);
    }
}

TEST(ChannelSDKServerSign, SortedPairsWithoutTheSignFollowedByTheKey) {
    const Value parameters = Value::dictionary({{"uid", "alice"}, {"time", 17}, {"sign", "old"}, {"amount", 6.5}});
    // The existing sign entry is dropped and the rest are sorted by key, giving
    // amount=6.5&time=17&uid=alice, then &key=k8 appended. Changing only the key must change the
    // digest.
    EXPECT_EQ(ChannelSDKServer::sign(parameters, "k8"), oskit::md5Hex("amount=6.5&time=17&uid=alice&key=k8"));
    EXPECT_NE(ChannelSDKServer::sign(parameters, "k9"), ChannelSDKServer::sign(parameters, "k8"));

    // A missing user signs and is sent as the empty text, never as "(null)" nor left out.
    const Value fields = ChannelSDKServer::formFields(
        Value::dictionary({{"uid", ChannelSDKServer::field(Value())}, {"n", Value::null()}, {"t", 17}}));
    // formFields writes every entry as text: null becomes "", 17 becomes "17". field(Value()) also
    // gives "", so the empty pair uid= is still signed.
    EXPECT_EQ(fields, Value::dictionary({{"uid", ""}, {"n", ""}, {"t", "17"}}));
    EXPECT_EQ(ChannelSDKServer::sign(fields, "k"), oskit::md5Hex("n=&t=17&uid=&key=k"));
    EXPECT_EQ(ChannelSDKServer::sign(Value::dictionary({{"uid", ChannelSDKServer::field(Value())}}), "k"),
              oskit::md5Hex("uid=&key=k"));
}

TEST(ChannelSDKServerSign, AReplySignCoversTheDataEntriesAndNotTheSign) {
    const Value reply = Value::dictionary(
        {{"code", 0}, {"msg", "ok"}, {"data", Value::dictionary({{"order_id", "CH1"}})}, {"sign", "x"}});
    // The nested data dictionary is flattened to data[order_id]=CH1 and sorted among the top-level
    // keys, which places it between code and msg.
    EXPECT_EQ(ChannelSDKServer::replySign(reply, "k"), oskit::md5Hex("code=0&data[order_id]=CH1&msg=ok&key=k"));
}

TEST(ChannelSDKSettingsTest, DictionaryEntriesOverTheDefaults) {
    ChannelSDKSettings defaults;
    EXPECT_EQ(defaults.serverOrigin, "https://api.vornalsdk.com");
    EXPECT_FALSE(defaults.permitsUrl("http://127.0.0.1:1/x"));
    // Entries present in the dictionary replace defaults. The origin loses its trailing slash, and
    // AllowPlainHttp is what lets permitsUrl accept an http address the defaults refuse.
    const ChannelSDKSettings read = ChannelSDKSettings::fromDictionary(Value::dictionary(
        {{"ServerOrigin", "http://127.0.0.1:8080/"}, {"AllowPlainHttp", true}, {"ConfigName", "Other"}}));
    EXPECT_EQ(read.serverOrigin, "http://127.0.0.1:8080");
    EXPECT_TRUE(read.permitsUrl("http://127.0.0.1:8080/x"));
    EXPECT_EQ(read.configName, "Other");
    // An ftp origin is not taken, and the default origin stays.
    EXPECT_EQ(ChannelSDKSettings::fromDictionary(Value::dictionary({{"ServerOrigin", "ftp://x"}})).serverOrigin,
              defaults.serverOrigin);
}

TEST(ChannelSDKStart, WithoutARegisteredAdapterTheStartFailsAndNothingElseAnswers) {
    // Unregistering first makes start fail whatever earlier tests registered. The observer
    // collects each init notification, so the test can check that exactly one was posted and that
    // it carried error -1.
    ChannelAdapterRegistry::shared().unregisterClass(ChannelSDK::kAdapterClassName);
    std::vector<Value> inits;
    auto observation = oskit::NotificationCenter::defaultCenter().observe(
        ChannelSDKInitNotification, nullptr, [&](const oskit::Notification& n) { inits.push_back(n.userInfo); });
    ChannelSDK& sdk = ChannelSDK::shared();
    EXPECT_EQ(sdk.start(Value::dictionary({{ChannelSDK::kProductKey, "1"}})), -1);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0]["error"], Value(-1));
    // After the failed start the other calls give fixed answers without an adapter: login -1,
    // channel type 0, URL handling true.
    EXPECT_EQ(sdk.login(), -1);
    EXPECT_EQ(sdk.channelType(), 0);
    EXPECT_TRUE(sdk.handleOpenURL("x://y", nullptr));
    EXPECT_EQ(sdk.supportedInterfaceOrientations(nullptr, nullptr), 24u);
    sdk.reset();
}

}  // namespace
