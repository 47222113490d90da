/*
 * Tests the rapidjson helpers. jsonToString writes any value as compact UTF-8 JSON with quotes
 * re-escaped. parseJsonText parses text while bounding nesting at kMaxJsonDepth, reports the
 * rapidjson error code, and leaves the document null on failure.
 */
#include "runtime/core/JsonText.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(JsonText, WritesCompactText) {
    rapidjson::Document document;
    document.Parse(R"( { "a" : [1, 2.5, true, null], "b" : { "s" : "x\"y\u4e2d" } } )");
    ASSERT_FALSE(document.HasParseError());
    EXPECT_EQ(jsonToString(document), "{\"a\":[1,2.5,true,null],\"b\":{\"s\":\"x\\\"y\xE4\xB8\xAD\"}}");
    EXPECT_EQ(jsonToString(document["a"]), "[1,2.5,true,null]");
    EXPECT_EQ(jsonToString(rapidjson::Value("plain")), "\"plain\"");
}

// Nesting is counted outside strings only; text past the limit is refused without recursing, also
// where a hostile sender nests far beyond what the thread's stack holds.
TEST(JsonText, RefusesNestingPastTheLimitWithoutRecursing) {
    const auto nested = [](std::size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    // {"a":{"a":...{"a":1}...}}
    const auto objects = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += "{\"a\":";
        }
        return text + "1" + std::string(depth, '}');
    };
    using rapidjson::kParseErrorNone;
    using rapidjson::kParseErrorTermination;
    struct Case {
        const char* name;
        std::string text;
        rapidjson::ParseErrorCode error;
    };
    // A depth refusal shows as kParseErrorTermination, rapidjson's code for a parse stopped before
    // the end; bare opening braces fail earlier with the missing-name error, whatever the depth.
    const Case cases[] = {
        {"arrays at the limit", nested(kMaxJsonDepth, '[', ']'), kParseErrorNone},
        {"arrays past the limit", nested(kMaxJsonDepth + 1, '[', ']'), kParseErrorTermination},
        {"far past the stack", nested(1u << 20, '[', ']'), kParseErrorTermination},
        {"objects past the limit", std::string(kMaxJsonDepth + 1, '{'), rapidjson::kParseErrorObjectMissName},
        {"objects with members at the limit", objects(kMaxJsonDepth), kParseErrorNone},
        {"objects with members past the limit", objects(kMaxJsonDepth + 1), kParseErrorTermination},
        {"depth falls back between siblings",
         "[" + nested(kMaxJsonDepth - 1, '[', ']') + "," + nested(kMaxJsonDepth - 1, '[', ']') + "]",
         kParseErrorNone},
        {"brackets in strings", "[\"" + std::string(1000, '[') + "\\\"\"]", kParseErrorNone},
        {"not JSON", "{", rapidjson::kParseErrorObjectMissName},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        rapidjson::ParseResult error;
        EXPECT_EQ(parseJsonText(document, c.text, &error), c.error == kParseErrorNone) << c.name;
        EXPECT_EQ(error.Code(), c.error) << c.name;
        if (c.error != kParseErrorNone) {
            // On failure the document is reset to null, so no partial tree is left behind.
            EXPECT_TRUE(document.IsNull()) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavix
