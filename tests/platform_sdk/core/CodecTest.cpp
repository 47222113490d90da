#include "oskit/foundation/Base64.h"
#include "oskit/foundation/Gzip.h"
#include "platform_sdk/core/DecodeGzipBase64.h"
#include "platform_sdk/core/qznLFCGzipUtillity.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"
#include "tests/support/platform/FakePlatformServer.h"

namespace {

using oskit::Value;

// The framed text inside an encoded body.
std::string framedText(const std::string& body) {
    return oskit::inflateZlibOrGzip(body, 1 << 20).value_or("");
}

std::vector<int> numbersOf(const std::string& framed) {
    std::vector<int> numbers;
    const std::string inner = framed.substr(1, framed.size() - 2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = inner.find('_', start);
        numbers.push_back(std::stoi(inner.substr(start, end - start)));
        if (end == std::string::npos) {
            return numbers;
        }
        start = end + 1;
    }
}

using Codec = PlatformTest;

TEST_F(Codec, RoundTripsThroughTheServersDecoderAndEncoder) {
    const struct {
        const char* name;
        Value value;
    } cases[] = {
        {"ascii", Value::dictionary({{"z", "player1"}, {"b", "pw"}, {"c", "3"}})},
        {"chinese", Value::dictionary({{"x", "服务器错误"}, {"msg", "登录成功"}})},
        {"empty", Value(oskit::ValueDictionary())},
        {"long", Value::dictionary({{"roleName", std::string(300, 'r')}, {"n", 12345}, {"list", Value::array({1, 2})}})},
    };
    for (const auto& row : cases) {
        std::optional<std::string> body = DecodeGzipBase64::codingJSON(row.value);
        ASSERT_TRUE(body) << row.name;
        const std::string framed = framedText(*body);
        EXPECT_EQ(framed.front(), 'x') << row.name;
        EXPECT_EQ(framed.back(), 'y') << row.name;
        EXPECT_EQ(framed.find_first_not_of("0123456789_", 1), framed.size() - 1) << row.name;
        // Requests are written in lines, which the decoder skips.
        EXPECT_EQ(DecodeGzipBase64::decodingJSON(*body), row.value) << row.name;
        // Replies in one line and in lines decode alike.
        EXPECT_EQ(DecodeGzipBase64::decodingJSON(tavix::test::FakePlatformServer::encodeReply(row.value)), row.value)
            << row.name;
        EXPECT_EQ(DecodeGzipBase64::decodingJSON(tavix::test::FakePlatformServer::encodeReply(row.value, true)), row.value)
            << row.name;
    }
}

TEST_F(Codec, WorkedNumbers) {
    const auto& key = DecodeGzipBase64::getArray();
    // "{}" is "e30=" in Base64: four numbers, each a character plus its key entry.
    std::optional<std::string> body = DecodeGzipBase64::codingJSON(Value(oskit::ValueDictionary()));
    ASSERT_TRUE(body);
    EXPECT_EQ(framedText(*body), "x" + std::to_string('e' + key[0]) + "_" + std::to_string('3' + key[1]) + "_" +
                                     std::to_string('0' + key[2]) + "_" + std::to_string('=' + key[3]) + "y");
    EXPECT_EQ(framedText(*body), "x214_106_125_181y");

    // Over 48 bytes of JSON, the Base64 passes 64 characters: CR and LF take positions 64 and 65,
    // scrambled with key entries 0 and 1, and the count keeps running after them.
    const Value longer = Value::dictionary({{"k", std::string(60, 'a')}});
    const std::string json = R"({"k":")" + std::string(60, 'a') + R"("})";
    const std::string base64 = oskit::base64Encode(json, oskit::Base64Lines::Length64CrLf);
    ASSERT_EQ(base64.substr(64, 2), "\r\n");
    const std::vector<int> numbers = numbersOf(framedText(*DecodeGzipBase64::codingJSON(longer)));
    ASSERT_EQ(numbers.size(), base64.size());
    EXPECT_EQ(numbers[64], '\r' + key[0]);
    EXPECT_EQ(numbers[65], '\n' + key[1]);
    EXPECT_EQ(numbers[66], base64[66] + key[2]);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], static_cast<unsigned char>(base64[i]) + key[i % 64]) << i;
    }
    // The key table is the one shared with the server: 64 entries, some beyond ASCII.
    EXPECT_EQ(DecodeGzipBase64::getArrayFromStr("a中😀").size(), 4u);
    EXPECT_TRUE(DecodeGzipBase64::getArrayFromStr("").empty());
}

TEST_F(Codec, BadRepliesGiveNothing) {
    const auto gzip = [](const std::string& text) { return *qznLFCGzipUtillity::gzipData(text); };
    // A number below its key entry wraps to a unit no Base64 character has.
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(gzip("x0_1_2_3y")).isAbsent());
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(gzip("x")).isAbsent());
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(gzip("xy")).isAbsent());
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(gzip("xabc_defy")).isAbsent());
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON("not gzip at all").isAbsent());
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON("").isAbsent());
    const std::string good = tavix::test::FakePlatformServer::encodeReply(Value::dictionary({{"z", 1}}));
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(good.substr(0, good.size() / 2)).isAbsent());
    EXPECT_TRUE(logLines().empty());

    // Valid Base64 of text that is no JSON is logged.
    const std::string notJson = oskit::base64Encode("hello");
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(gzip(DecodeGzipBase64::scrambledText(notJson))).isAbsent());
    EXPECT_TRUE(logged("JSON序列化失败----"));
    // Base64 of bytes that are not UTF-8.
    const std::string binary = oskit::base64Encode("\xFF\xFE{}");
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(gzip(DecodeGzipBase64::scrambledText(binary))).isAbsent());
}

TEST_F(Codec, PlainDecodingAndTheGzipLayer) {
    const std::string plain = *qznLFCGzipUtillity::gzipData(R"({"a":"中"})");
    EXPECT_EQ(DecodeGzipBase64::qzn_decodingJSON(plain)["a"].string(), "中");
    EXPECT_TRUE(DecodeGzipBase64::decodingJSON(plain).isAbsent());
    EXPECT_TRUE(DecodeGzipBase64::qzn_decodingJSON("garbage").isAbsent());

    EXPECT_EQ(qznLFCGzipUtillity::uncompressZippedData(""), std::string());
    EXPECT_FALSE(qznLFCGzipUtillity::gzipData(""));
    EXPECT_TRUE(logged("+[qznLFCGzipUtillity gzipData:]: Error: Can't compress an empty or nil NSData object"));

    // Unserialisable parameters give no body and a log line.
    EXPECT_FALSE(DecodeGzipBase64::codingJSON(Value::dictionary({{"d", Value::data("x")}})));
    EXPECT_TRUE(logged("JSON序列化失败----"));
}

}  // namespace
