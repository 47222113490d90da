// Damaged platform server replies through the client's decoder (gzip, the scrambled number frame,
// Base64, JSON): mutants of real replies, damaged as sent and damaged inside the gzip layer so that
// they reach the frame's parser, decode to a value or to nothing; never a crash, an over-read or a
// leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <functional>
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
using tavix::test::Edit;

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

// What the client reads off the wire: a reply whose frame text was damaged before gzip, or whose
// bytes were damaged after.
using Decode = std::function<Value(const Bytes&)>;

Value decodeSent(const Bytes& body) {
    DecodeGzipBase64::qzn_decodingJSON(textOf(body));
    return DecodeGzipBase64::decodingJSON(textOf(body));
}

Value decodeFramed(const Bytes& framed) {
    const std::optional<std::string> body = oskit::gzipCompress(textOf(framed));
    return body ? DecodeGzipBase64::decodingJSON(*body) : Value();
}

struct Regression {
    const char* seed;
    std::vector<Edit> edits;
};

TEST(ReplyMutation, DamagedPlatformRepliesDecodeToAValueOrNothing) {
    struct Seed {
        std::string name;
        Bytes bytes;
        Decode decode;
    };
    std::vector<Seed> seeds;
    for (const auto& [name, value] :
         {std::pair<std::string, Value>{"login", loginReply()}, {"pay", payReply()}}) {
        const std::string json = *oskit::jsonFromValue(value);
        seeds.push_back(
            {name + ".sent", tavix::test::bytesOf(*DecodeGzipBase64::codingJSON(value)), decodeSent});
        seeds.push_back({name + ".framed",
                         tavix::test::bytesOf(DecodeGzipBase64::scrambledText(oskit::base64Encode(json))),
                         decodeFramed});
    }
    const std::vector<Regression> regressions = {};
    for (const Regression& regression : regressions) {
        for (const Seed& seed : seeds) {
            if (seed.name == regression.seed) {
                seed.decode(tavix::test::applyEdits(seed.bytes, regression.edits));
            }
        }
    }
    for (const Seed& seed : seeds) {
        ASSERT_TRUE(seed.decode(seed.bytes).isDictionary()) << seed.name;
        tavix::test::forEachMutant(
            seed.name, seed.bytes, 400, [&](const Bytes& bytes, const std::string& edits) {
                const Value value = seed.decode(bytes);
                // A reply is a JSON object or array, or nothing at all.
                const bool fine = value.isAbsent() || value.isDictionary() || value.isArray();
                EXPECT_TRUE(fine) << edits;
                return fine;
            });
    }
}

}  // namespace
