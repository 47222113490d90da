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

}  // namespace
}  // namespace tavix
