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
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
    };
    const Case cases[] = {
        {"arrays at the limit", nested(kMaxJsonDepth, '[', ']'), true},
        {"arrays past the limit", nested(kMaxJsonDepth + 1, '[', ']'), false},
        {"far past the stack", nested(1u << 20, '[', ']'), false},
        {"objects past the limit", std::string(kMaxJsonDepth + 1, '{') , false},
        {"brackets in strings", "[\"" + std::string(1000, '[') + "\\\"\"]", true},
        {"not JSON", "{", false},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        EXPECT_EQ(parseJsonText(document, c.text), c.parsed) << c.name;
        if (!c.parsed) {
            EXPECT_FALSE(document.IsObject() || document.IsArray()) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavix
