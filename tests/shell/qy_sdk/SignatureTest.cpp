/*
 * Checks request signing and the public parameters sent with operator requests: the signed text
 * and its MD5, and the removal of an old sign. It also checks the set, order and values of
 * parameters built from the fixture's device, screen, clock and stored login, and the size and
 * model texts they use. Expected signs are compared with the fake operator server's signatureOf,
 * so both sides must build the same text.
 */
#include "oskit/foundation/Keychain.h"
#include "shell/qy_sdk/PreservationData.h"
#include "tests/shell/qy_sdk/QySdkTestFixture.h"
#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/operator/FakeOperatorServer.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;

using PublicParameterTest = QySdkTest;

TEST(Signature, SignedTextSortsKeysByByteOrderAndEndsWithTheKey) {
    struct Case {
        const char* name;
        Value parameters;
        const char* text;
    };
    // Keys are sorted by bytes, so "B" comes before "a" and "b". Values go in raw and unescaped,
    // and "&appkey=K" is appended even to an empty text, which therefore starts with "&".
    const Case cases[] = {
        {"one pair", Value::dictionary({{"a", "1"}}), "a=1&appkey=K"},
        {"keys sorted, upper case first", Value::dictionary({{"b", "2"}, {"a", "1"}, {"B", "3"}}),
         "B=3&a=1&b=2&appkey=K"},
        {"raw values: blanks, ampersands, Chinese",
         Value::dictionary({{"model", "iPhone 8"}, {"net", "无服务"}, {"x", "a&b=c"}}),
         "model=iPhone 8&net=无服务&x=a&b=c&appkey=K"},
        {"numbers in decimal", Value::dictionary({{"n", 12}, {"f", 6.5}}), "f=6.5&n=12&appkey=K"},
        {"empty value kept", Value::dictionary({{"token", ""}}), "token=&appkey=K"},
        {"no members", Value(oskit::ValueDictionary()), "&appkey=K"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SDKCategory::signatureText(c.parameters, "K"), c.text) << c.name;
    }
}

TEST(Signature, Md5IsLowerCaseHexOfTheUtf8Bytes) {
    // The digest is written as lower-case hex; non-ASCII text is hashed as its UTF-8 bytes and
    // still gives 32 characters.
    EXPECT_EQ(SDKCategory::md5WithString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(SDKCategory::md5WithString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(SDKCategory::md5WithString("无服务").size(), 32u);
}

TEST_F(PublicParameterTest, AnExistingSignIsIgnoredAndRemoved) {
    Value parameters = Value::dictionary({{"b", "2"}, {"sign", "stale"}, {"a", "1"}});
    // The dictionary is taken by reference and its "sign" deleted before signing, so the old value
    // never enters the text.
    const std::string signature = SDKCategory::MD5SignParmWithDic(parameters);
    EXPECT_FALSE(parameters["sign"]);
    // The key is the channel key that configureClient stored in pf.
    EXPECT_EQ(signature, SDKCategory::md5WithString(std::string("a=1&b=2&appkey=") + kChannelKey));
    // The fake server's own check agrees.
    EXPECT_EQ(signature,
              FakeOperatorServer::signatureOf(Value::dictionary({{"a", "1"}, {"b", "2"}}), kChannelKey));
}

TEST_F(PublicParameterTest, CarryTheDeviceTheStoreAndASignOverTheRest) {
    // The fraction .75 is dropped: "time" holds whole seconds, here 1700000000.
    oskit::WallClock::setSource([] { return 1700000000.75; });
    PreservationData::saveNSStringValueWith("WIFI", PreservationData::kNetMode);
    PreservationData::saveNSStringValueWith("tok-1", PreservationData::kToken);
    PreservationData::saveNSStringValueWith(777, PreservationData::kUid);
    SDKCategory::shareSingle().channelType = [] { return 39; };
    SDKCategory::shareSingle().customChannel = [] { return Value("cc7"); };

    const Value parameters = SDKCategory::getPublicParameters();
    std::vector<std::string> keys;
    for (const auto& [key, value] : parameters.dictionary()) {
        keys.push_back(key);
    }
    // Keys keep insertion order, and "sign" is added last, after the values it covers.
    EXPECT_EQ(keys, (std::vector<std::string>{"gameid", "plat", "imei",      "uuid", "token", "uid", "model",
                                              "os",     "net",  "dpw",       "dph",  "time",  "pvc", "pvn",
                                              "chl",    "schl", "customchl", "ram",  "store", "sign"}));
    // Values traced from the fixture: model "iPhone9,1" gives "iPhone7", and the 375x667 screen at
    // scale 2 gives 750 by 1334. 3 GiB of memory prints as "3.0GB", and schl and customchl come
    // from the two callbacks set above.
    const std::pair<const char*, const char*> expected[] = {
        {"gameid", "3688"},   {"plat", "3"},          {"token", "tok-1"},   {"uid", "777"},
        {"model", "iPhone7"}, {"os", "IOS12.4"},      {"net", "WIFI"},      {"dpw", "750"},
        {"dph", "1334"},      {"time", "1700000000"}, {"pvc", "101"},       {"pvn", "1.0.1"},
        {"chl", "1"},         {"schl", "39"},         {"customchl", "cc7"}, {"ram", "3.0GB"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(parameters[key].description(), value) << key;
    }
    EXPECT_EQ(parameters["uuid"].string().size(), 36u);
    EXPECT_EQ(parameters["imei"].string().size(), 36u);
    EXPECT_FALSE(parameters["store"].string().empty());
    // The sign covers every other key, including store and both ids.
    EXPECT_EQ(parameters["sign"].string(), FakeOperatorServer::signatureOf(parameters, kChannelKey));
}

TEST_F(PublicParameterTest, MissingValuesAreLeftOutOrSentEmpty) {
    const Value parameters = SDKCategory::getPublicParameters();
    // No network kind stored yet and no channel configuration: left out of the signature too.
    EXPECT_FALSE(parameters["net"]);
    EXPECT_FALSE(parameters["customchl"]);
    // With no channelType callback, schl still goes out, as "0".
    EXPECT_EQ(parameters["schl"].string(), "0");
    // No login yet: the token and uid go out as empty texts.
    EXPECT_EQ(parameters["token"].string(), "");
    EXPECT_EQ(parameters["uid"].string(), "");
    EXPECT_EQ(parameters["sign"].string(), FakeOperatorServer::signatureOf(parameters, kChannelKey));
}

TEST_F(PublicParameterTest, RequestsASecondApartDifferInTimeAndSign) {
    double now = 1700000000;
    oskit::WallClock::setSource([&] { return now; });
    const Value first = SDKCategory::getPublicParameters();
    now += 1;
    // One clock second changes "time" and therefore the sign, while the cached device UUID stays
    // the same.
    const Value second = SDKCategory::getPublicParameters();
    EXPECT_NE(first["time"], second["time"]);
    EXPECT_NE(first["sign"], second["sign"]);
    EXPECT_EQ(first["uuid"], second["uuid"]);
}

// The sizes go to the server signed: '.' under a locale that writes "1,5" too.
TEST(DeviceFactsText, ReadableSizes) {
    // The comma-decimal locale is active, yet the expected texts still use '.'.
    tavix::test::CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active());
    // Under 1024 bytes the text is "<1KB". A unit is kept until the value reaches 1024 of the
    // next, so 1048575 bytes is 1023.999KB, printed as "1024.0KB". Nothing is above GB, so 3 TiB
    // prints as "3072.0GB".
    const std::pair<std::uint64_t, const char*> fileSizes[] = {
        {0, "<1KB"},
        {1023, "<1KB"},
        {1024, "1.0KB"},
        {1536, "1.5KB"},
        {1048575, "1024.0KB"},
        {1048576, "1.0MB"},
        {1073741823, "1024.0MB"},
        {1073741824, "1.0GB"},
        {3ull << 40, "3072.0GB"},
    };
    for (const auto& [bytes, text] : fileSizes) {
        EXPECT_EQ(SDKCategory::fileSizeToString(bytes), text) << bytes;
    }
    // This form moves up a unit only above 1024, so 1024 stays "1024.0bytes" and 1025 is "1.0KB";
    // UINT64_MAX reaches "16.0EB".
    const std::pair<std::uint64_t, const char*> readable[] = {
        {0, "0.0bytes"},    {1024, "1024.0bytes"}, {1025, "1.0KB"},        {1048576, "1024.0KB"},
        {1048577, "1.0MB"}, {5ull << 30, "5.0GB"}, {UINT64_MAX, "16.0EB"},
    };
    for (const auto& [bytes, text] : readable) {
        EXPECT_EQ(SDKCategory::humanReadableStringFromBytes(bytes), text) << bytes;
    }
}

TEST(DeviceFactsText, HardwareIdentifiersGiveMarketingNames) {
    // Known identifiers map to fixed names, and x86_64 is the simulator. An unknown identifier or
    // an empty text comes back unchanged.
    const std::pair<const char*, const char*> rows[] = {
        {"iPhone1,1", "iPhone2G"},      {"iPhone3,3", "iPhone4"},     {"iPhone10,4", "iPhone 8"},
        {"iPhone10,5", "iPhone8_Plus"}, {"iPad5,1", "iPaMini4"},      {"iPad6,8", "iPadPro12.9"},
        {"x86_64", "iPhoneSimulator"},  {"iPhone12,1", "iPhone12,1"}, {"", ""},
    };
    for (const auto& [machine, name] : rows) {
        EXPECT_EQ(SDKCategory::iphoneTypeForMachine(machine), name) << machine;
    }
}

}  // namespace
