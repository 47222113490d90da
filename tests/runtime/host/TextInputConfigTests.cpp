// What the text input reads from the JSON texts scripts give it.
#include <gtest/gtest.h>

#include "runtime/host/TextInputConfig.h"

namespace tavix {
namespace {

// Every row parses to a config, even text that is not JSON or is an array. The defaults are an
// empty default value, confirm type 0, maxLength -1 and both flags false.
TEST(TextInputConfig, KeyboardBarOptions) {
    struct Row {
        const char* name;
        const char* json;
        const char* defaultValue;
        int confirmType;
        int maxLength;
        bool confirmHold;
        bool multiple;
    };
    // Confirm types map, ignoring case: done to 0, next to 1, search to 2, go to 3, send to 4; any
    // other text, or a non-string, gives 0. A numeric maxLength is truncated toward zero and held
    // to 2147483647. A string maxLength is read by its leading digits, and other types keep -1.
    const Row rows[] = {
        {"not JSON gives the defaults", "undefined", "", 0, -1, false, false},
        {"an array gives the defaults", "[1, 2]", "", 0, -1, false, false},
        {"every member",
         R"({"defaultValue":"hi","confirmType":"send","maxLength":12,"confirmHold":true,"multiple":true})",
         "hi", 4, 12, true, true},
        {"confirm types without case", R"({"confirmType":"Next"})", "", 1, -1, false, false},
        {"search", R"({"confirmType":"SEARCH"})", "", 2, -1, false, false},
        {"go", R"({"confirmType":"go"})", "", 3, -1, false, false},
        {"an unknown confirm type is done", R"({"confirmType":"done!"})", "", 0, -1, false, false},
        {"a confirm type that is no string", R"({"confirmType":4})", "", 0, -1, false, false},
        {"a default value that is no string", R"({"defaultValue":5})", "", 0, -1, false, false},
        {"maxLength truncated", R"({"maxLength":7.9})", "", 0, 7, false, false},
        {"maxLength as text, read as atoi reads", R"({"maxLength":"15px"})", "", 0, 15, false, false},
        {"maxLength text without digits", R"({"maxLength":"none"})", "", 0, 0, false, false},
        {"maxLength of another type", R"({"maxLength":true})", "", 0, -1, false, false},
        {"maxLength past 32 bits is held to them", R"({"maxLength":1e30})", "", 0, 2147483647, false, false},
        {"flags from objects and arrays", R"({"confirmHold":{},"multiple":[]})", "", 0, -1, true, true},
        {"flags from numbers", R"({"confirmHold":2,"multiple":0})", "", 0, -1, true, false},
        {"flags from YES and TRUE in any case", R"({"confirmHold":"yes","multiple":"True"})", "", 0, -1, true,
         true},
        {"other texts are false", R"({"confirmHold":"1","multiple":"on"})", "", 0, -1, false, false},
        {"null is false", R"({"confirmHold":null})", "", 0, -1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<TextInputConfig> config = TextInputConfig::parse(row.json);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->defaultValue, row.defaultValue);
        EXPECT_EQ(config->confirmType, row.confirmType);
        EXPECT_EQ(config->maxLength, row.maxLength);
        EXPECT_EQ(config->confirmHold, row.confirmHold);
        EXPECT_EQ(config->multiple, row.multiple);
    }
    // The empty string is the one input that gives no config at all.
    EXPECT_FALSE(TextInputConfig::parse("").has_value());
}

// Members that are missing or of the wrong type read as zero or empty. Broken JSON gives an
// all-zero request instead of failing.
TEST(TextInputConfig, BoxRequestReadsMissingOrMistypedMembersAsZero) {
    const EditBoxRequest full = EditBoxRequest::parse(
        R"({"inputType":"password","text":"t","maxLength":8,"x":1.5,"y":2,"w":30,"h":40,"font_size":12,)"
        R"("font_color":16711680,"textAlign":"center","verticalAlign":"middle","returnType":2})");
    EXPECT_EQ(full.inputType, "password");
    EXPECT_EQ(full.text, "t");
    EXPECT_EQ(full.maxLength, 8);
    EXPECT_EQ(full.x, 1.5f);
    EXPECT_EQ(full.h, 40);
    EXPECT_EQ(full.fontSize, 12);
    EXPECT_EQ(full.fontColor, 0xff0000);
    EXPECT_EQ(full.textAlign, "center");
    EXPECT_EQ(full.returnType, 2);

    const EditBoxRequest odd =
        EditBoxRequest::parse(R"({"text":3,"x":"5","font_size":1e300,"maxLength":-2.5})");
    EXPECT_EQ(odd.text, "");
    EXPECT_EQ(odd.x, 0);
    EXPECT_EQ(odd.fontSize, 1000) << "held to a size the text system can draw";
    EXPECT_EQ(odd.maxLength, -2);

    const EditBoxRequest broken = EditBoxRequest::parse("{\"x\":");
    EXPECT_EQ(broken.x, 0);
    EXPECT_EQ(broken.maxLength, 0);
    EXPECT_EQ(broken.inputType, "");

    // The bound reads its members the same way, so the string "9" gives a height of 0.
    const EditBoxBound bound = EditBoxBound::parse(R"({"y":12.5,"height":"9"})");
    EXPECT_EQ(bound.y, 12.5f);
    EXPECT_EQ(bound.height, 0);
}

}  // namespace
}  // namespace tavix
