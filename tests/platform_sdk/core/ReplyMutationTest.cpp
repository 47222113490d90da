// Damaged platform server replies through the client's decoder (gzip, the scrambled number frame,
// Base64, JSON): mutants of real replies, damaged as sent and damaged inside the gzip layer so that
// they reach the frame's parser, decode to a value or to nothing; never a crash, an over-read or a
// leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/foundation/Base64.h"
#include "oskit/foundation/Gzip.h"
#include "oskit/foundation/ValueJson.h"
#include "platform_sdk/core/DecodeGzipBase64.h"
#include "tests/support/Mutations.h"

namespace {

using oskit::Value;
using tavix::test::Bytes;

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Value loginReply() {
    return Value::dictionary(
        {{"state", 1},
         {"msg", "登录成功"},
         {"data",
          Value::dictionary({{"uid", 10086},
                             {"token", "e3b0c44298fc1c149afbf4c8996fb924"},
                             {"subs", Value::array({Value::dictionary({{"id", 1}, {"name", "主号"}}),
                                                    Value::dictionary({{"id", 2}, {"name", "小号"}})})}})}});
}

Value payReply() {
    return Value::dictionary({{"state", 1},
                              {"data", Value::dictionary({{"order_id", "P2026121400001"},
                                                          {"money", "6.00"},
                                                          {"coins", 940},
                                                          {"roads", Value::array({"ptb", "web"})}})}});
}

// What the client reads off the wire: a reply whose bytes were damaged as sent, or whose frame
// text was damaged before gzip.
Value decodeSent(const Bytes& body) {
    DecodeGzipBase64::qzn_decodingJSON(textOf(body));
    return DecodeGzipBase64::decodingJSON(textOf(body));
}

Value decodeFramed(const Bytes& framed) {
    const std::optional<std::string> body = oskit::gzipCompress(textOf(framed));
    return body ? DecodeGzipBase64::decodingJSON(*body) : Value();
}

// A reply is a JSON object or array, or nothing at all.
std::string shapeOf(const Value& value) {
    return value.isAbsent() || value.isDictionary() || value.isArray() ? ""
                                                                       : "a reply that is no object or array";
}

TEST(ReplyMutation, DamagedPlatformRepliesDecodeToAValueOrNothing) {
    std::vector<tavix::test::Seed> sent;
    std::vector<tavix::test::Seed> framed;
    for (const auto& [name, value] :
         {std::pair<std::string, Value>{"login", loginReply()}, {"pay", payReply()}}) {
        const std::string json = *oskit::jsonFromValue(value);
        sent.push_back({name + ".sent", tavix::test::bytesOf(*DecodeGzipBase64::codingJSON(value))});
        framed.push_back({name + ".framed",
                          tavix::test::bytesOf(DecodeGzipBase64::scrambledText(oskit::base64Encode(json)))});
        ASSERT_TRUE(decodeSent(sent.back().bytes).isDictionary()) << name;
        ASSERT_TRUE(decodeFramed(framed.back().bytes).isDictionary()) << name;
    }
    tavix::test::checkMutants(sent, {}, 400, [](const Bytes& bytes) { return shapeOf(decodeSent(bytes)); });
    tavix::test::checkMutants(framed, {}, 400,
                              [](const Bytes& bytes) { return shapeOf(decodeFramed(bytes)); });
}

}  // namespace
