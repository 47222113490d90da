/*
 * Tests ValueReader, which reads typed members from a parsed reply Value and keeps the first type
 * mismatch as a refusal. A refusal names the member's path from "the reply", as in "the
 * reply.data.list[1].a is an array, not a text". A member that is missing or null reads as nothing
 * without a refusal; a member of the wrong type reads as nothing and leaves one. Readers made by
 * object and objects share their parent's refusal, so one check on the root covers a whole nested
 * read.
 */
#include "oskit/foundation/ValueReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "oskit/foundation/ValueJson.h"

namespace {

using oskit::Value;
using oskit::ValueReader;

// Malformed fixture text gives an absent Value, which the isDictionary assertion in the table loop
// then reports.
Value json(const char* text) {
    return oskit::valueFromJson(text).value_or(Value());
}

// One member read from {"m": <member>}: what it reads as (its text form, or "-" for nothing) and
// the refusal it leaves ("" when none).
struct MemberCase {
    const char* name;
    const char* member;
    // Runs one accessor on the reader and gives the result as text, so every row compares with a
    // single EXPECT_EQ.
    std::function<std::string(const ValueReader&)> read;
    const char* reads;
    const char* refusal;
};

// "-" marks no value, so nothing can be told apart from an empty text.
std::string orNothing(const std::optional<std::string>& value) {
    return value ? *value : "-";
}
std::string orNothing(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "-";
}
std::string orNothing(const std::optional<bool>& value) {
    return value ? (*value ? "true" : "false") : "-";
}

const auto text = [](const ValueReader& r) { return orNothing(r.text("m")); };
const auto whole = [](const ValueReader& r) { return orNothing(r.wholeNumber("m")); };
const auto boolean = [](const ValueReader& r) { return orNothing(r.boolean("m")); };
// A member kept as sent, as the JSON of a one-element array ("-" for nothing).
std::string asJson(const Value& value) {
    // The value is wrapped in a one-element array because jsonFromValue refuses a bare fragment by
    // default. "?" marks a value that would not encode.
    return value.isAbsent() ? "-" : oskit::jsonFromValue(Value::array({value})).value_or("?");
}
const auto kept = [](const ValueReader& r) { return asJson(r.textValue("m")); };
const auto number = [](const ValueReader& r) { return asJson(r.numberValue("m")); };

TEST(ValueReader, EachMemberReadsAsItsTypeOrRefusesTheReading) {
    // text takes numbers in their JSON spelling ("6.5"). wholeNumber takes decimal text with
    // leading zeros or a minus sign, and a number only when it has no fraction (2.0 gives 2). It
    // refuses "+1", trailing letters, empty text and anything past the int64 range. numberValue
    // keeps any text as sent, for a later reader to judge. boolean also reads numbers and text.
    const MemberCase cases[] = {
        {"text", R"("3688")", text, "3688", ""},
        {"a number reads as text", "3688", text, "3688", ""},
        {"a fraction reads as text", "6.5", text, "6.5", ""},
        {"a missing text", "", text, "-", ""},
        {"an array is no text", "[3688]", text, "-", "the reply.m is an array, not a text"},
        {"an object is no text", R"({"id":1})", text, "-", "the reply.m is an object, not a text"},
        {"null is no value", "null", text, "-", ""},
        {"null is kept as sent", "null", kept, "[null]", ""},
        {"null is no whole number either", "null", whole, "-", ""},
        {"a boolean is no text", "true", text, "-", "the reply.m is a boolean, not a text"},
        {"a number is kept a number", "7", kept, "[7]", ""},
        {"a text is kept a text", R"("7")", kept, R"(["7"])", ""},
        {"an array is not kept", "[7]", kept, "-", "the reply.m is an array, not a text"},
        {"whole number", "1", whole, "1", ""},
        {"decimal text of one", R"("01")", whole, "1", ""},
        {"negative text", R"("-400")", whole, "-400", ""},
        {"number without fraction", "2.0", whole, "2", ""},
        {"fraction", "1.5", whole, "-", "the reply.m is a number, not a whole number"},
        {"text with trailing letters", R"("2abc")", whole, "-", "the reply.m is a text, not a whole number"},
        {"text with a plus", R"("+1")", whole, "-", "the reply.m is a text, not a whole number"},
        {"empty text", R"("")", whole, "-", "the reply.m is a text, not a whole number"},
        {"past 64 bits", R"("9223372036854775808")", whole, "-", "the reply.m is a text, not a whole number"},
        {"huge number", "1e300", whole, "-", "the reply.m is a number, not a whole number"},
        {"boolean is no whole number", "true", whole, "-", "the reply.m is a boolean, not a whole number"},
        {"array is no whole number", "[1]", whole, "-", "the reply.m is an array, not a whole number"},
        {"number", "0.95", number, "[0.95]", ""},
        {"decimal text", R"("-6.50")", number, R"(["-6.50"])", ""},
        {"any text, for the amount's reader to judge", R"("25abc")", number, R"(["25abc"])", ""},
        {"boolean is no number", "false", number, "-", "the reply.m is a boolean, not a number"},
        {"object is no number", "{}", number, "-", "the reply.m is an object, not a number"},
        {"boolean", "true", boolean, "true", ""},
        {"boolean from a number", "0", boolean, "false", ""},
        {"boolean from a text", R"("yes")", boolean, "true", ""},
        {"object is no boolean", "{}", boolean, "-", "the reply.m is an object, not a boolean"},
    };
    for (const MemberCase& c : cases) {
        const Value object =
            *c.member ? json((std::string(R"({"m":)") + c.member + "}").c_str()) : Value::dictionary({});
        ASSERT_TRUE(object.isDictionary()) << c.name;
        const ValueReader reader(object);
        EXPECT_EQ(c.read(reader), c.reads) << c.name;
        EXPECT_EQ(reader.refusal(), c.refusal) << c.name;
        // refused() must be true exactly when refusal() is non-empty.
        EXPECT_EQ(reader.refused(), *c.refusal != '\0') << c.name;
    }
}

TEST(ValueReader, NestedReadersShareOneRefusalAndTheFirstReasonStays) {
    const Value reply =
        json(R"({"code":1,"data":{"gameid":[3688],"time":"soon","list":[{"a":1},{"a":[2]}]}})");
    const ValueReader reader(reply);
    // data shares the root reader's refusal, so a mismatch inside it shows on reader.
    const ValueReader data = reader.object("data");
    EXPECT_EQ(reader.wholeNumber("code"), 1);
    EXPECT_FALSE(reader.refused());
    EXPECT_EQ(data.text("gameid"), std::nullopt);
    // "soon" is no whole number either, but the refusal from gameid, recorded first, is the one
    // kept.
    EXPECT_EQ(data.wholeNumber("time"), std::nullopt);
    EXPECT_TRUE(reader.refused());
    EXPECT_EQ(reader.refusal(), "the reply.data.gameid is an array, not a text");

    const ValueReader fresh(reply);
    // objects gives one reader per element, and each puts its index into the path of any refusal.
    const auto rows = fresh.object("data").objects("list");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0).text("a"), "1");
    EXPECT_EQ(rows->at(1).text("a"), std::nullopt);
    EXPECT_EQ(fresh.refusal(), "the reply.data.list[1].a is an array, not a text");
}

TEST(ValueReader, ContainersOfTheWrongShapeAreRefused) {
    struct Case {
        const char* reply;
        const char* refusal;
    } cases[] = {
        {R"([1,2])", "the reply is an array, not an object"},
        {R"({"data":"none"})", "the reply.data is a text, not an object"},
        {R"({"data":{"list":{"a":1}}})", "the reply.data.list is an object, not an array"},
        {R"({"data":{"list":[{"a":1},7]}})", "the reply.data.list[1] is a number, not an object"},
        {R"({"data":{"list":[]}})", ""},
        {R"({})", ""},
    };
    for (const Case& c : cases) {
        const ValueReader reader(json(c.reply));
        const auto rows = reader.object("data").objects("list");
        EXPECT_EQ(reader.refusal(), c.refusal) << c.reply;
        // Of these replies only the empty list contains "[]", and it is the only one expected to
        // give rows.
        EXPECT_EQ(rows.has_value(), std::string(c.reply).find("[]") != std::string::npos) << c.reply;
    }
    // A reader of nothing reads nothing and refuses nothing.
    const ValueReader nothing{Value()};
    EXPECT_EQ(nothing.text("a"), std::nullopt);
    EXPECT_FALSE(nothing.refused());
}

}  // namespace
