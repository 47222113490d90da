/*
 * Tests Value, a variant that holds nothing (absent), a null object, a boolean, an integer, a
 * double, a string, data, an array or an ordered dictionary, along with valueFromJson and
 * jsonFromValue. description and the number conversions give the text and numbers shown in the
 * tables. Dictionaries keep first-insertion order and drop members set to nothing. Copies are
 * independent, and equality compares numbers by value whatever their kind. The JSON functions
 * return an empty optional on failure and can fill an error string with the reason.
 */
#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueJson.h"

#include <gtest/gtest.h>

#include <limits>

namespace oskit {
namespace {

TEST(Value, DescriptionFollowsThePlatformsFormatter) {
    const struct {
        const char* name;
        Value value;
        const char* text;
    } cases[] = {
        {"absent", Value(), "(null)"},
        {"null object", Value::null(), "<null>"},
        {"true", Value(true), "1"},
        {"false", Value(false), "0"},
        {"integer", Value(-42), "-42"},
        {"whole double", Value(1.0), "1"},
        {"fraction", Value(0.1), "0.1"},
        {"money", Value(6.54), "6.54"},
        {"large double", Value(1e20), "1e+20"},
        {"small double", Value(1e-7), "1e-07"},
        {"string", Value("书 text"), "书 text"},
        {"data", Value::data("ab"), "{length = 2, bytes = 0x6162}"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.value.description(), row.text) << row.name;
    }
}

TEST(Value, NumbersFromTextReadTheLeadingNumber) {
    const struct {
        const char* text;
        std::int32_t intValue;
        double doubleValue;
        bool boolValue;
    } cases[] = {
        {"01", 1, 1, true},
        {"2abc", 2, 2, true},
        {"abc", 0, 0, false},
        {"", 0, 0, false},
        {"  -17 apples", -17, -17, true},
        {"+5", 5, 5, true},
        {"3.9", 3, 3.9, true},
        {".5", 0, 0.5, false},
        {"1e3x", 1, 1000, true},
        {"00", 0, 0, false},
        {"007", 7, 7, true},
        {"YES", 0, 0, true},
        {"true", 0, 0, true},
        {"no", 0, 0, false},
        {"99999999999", std::numeric_limits<std::int32_t>::max(), 99999999999.0, true},
        {"-99999999999", std::numeric_limits<std::int32_t>::min(), -99999999999.0, true},
    };
    for (const auto& row : cases) {
        const Value value(row.text);
        EXPECT_EQ(value.intValue(), row.intValue) << row.text;
        EXPECT_DOUBLE_EQ(value.doubleValue(), row.doubleValue) << row.text;
        EXPECT_EQ(value.boolValue(), row.boolValue) << row.text;
    }
    // integerValue clamps at the int64 limits instead of wrapping, and reads the minimum itself
    // exactly.
    EXPECT_EQ(Value("99999999999999999999").integerValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value("-9223372036854775808").integerValue(), std::numeric_limits<std::int64_t>::min());
}

TEST(Value, NumbersOfOtherKindsConvertAsTheirKind) {
    // Doubles are cut toward zero and clamped, true gives 1, and absent, null and containers give
    // 0.
    EXPECT_EQ(Value(3.99).intValue(), 3);
    EXPECT_EQ(Value(-3.99).intValue(), -3);
    EXPECT_EQ(Value(1e30).intValue(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Value(true).intValue(), 1);
    EXPECT_EQ(Value().intValue(), 0);
    EXPECT_EQ(Value::null().intValue(), 0);
    EXPECT_EQ(Value::array({1}).intValue(), 0);
    // Single precision: 0.1 as a float is not 0.1 as a double.
    EXPECT_EQ(Value("0.1").floatValue(), 0.1f);
    EXPECT_NE(static_cast<double>(Value("0.1").floatValue()), 0.1);
    // 16777217 is 2^24 + 1, the first integer a float cannot hold, so it rounds to 16777216.
    EXPECT_EQ(Value(16777217).floatValue(), 16777216.0f);
}

TEST(Value, AbsentAndNullStayApart) {
    Value dictionary = Value::dictionary({{"null", Value::null()}, {"one", 1}});
    EXPECT_TRUE(dictionary["null"].isNull());
    EXPECT_FALSE(dictionary["null"].isAbsent());
    EXPECT_TRUE(dictionary["missing"].isAbsent());
    EXPECT_TRUE(dictionary["one"]["deeper"].isAbsent());
    EXPECT_TRUE(Value(5)["key"].isAbsent());
    // Absent and null are different values and never compare equal.
    EXPECT_FALSE(Value() == Value::null());
    EXPECT_EQ(dictionary["null"].description(), "<null>");
    EXPECT_EQ(dictionary["missing"].description(), "(null)");
}

TEST(Value, KeyedAssignmentOfNothingRemovesTheKeyAndOrderIsKept) {
    Value dictionary;
    dictionary.set("z", "first");
    dictionary.set("a", "second");
    dictionary.set("m", 3);
    // Replacing a value keeps the key in its first place.
    dictionary.set("z", "replaced");
    // Setting nothing removes the key, so "a" drops out of the iteration below.
    dictionary.set("a", Value());
    std::vector<std::string> keys;
    for (const auto& [key, value] : dictionary.dictionary()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "m"}));
    EXPECT_EQ(dictionary["z"].string(), "replaced");
    EXPECT_EQ(dictionary["m"].intValue(), 3);
    EXPECT_TRUE(dictionary["a"].isAbsent());
}

// However a dictionary is built, a member that is nothing is left out (and removes one set before),
// so every dictionary can be encoded whole.
TEST(Value, EveryWayOfBuildingADictionaryLeavesNothingOut) {
    const struct {
        const char* name;
        Value built;
    } rows[] = {
        {"literal", Value::dictionary({{"a", 1}, {"gone", Value()}, {"b", "x"}})},
        {"container literal", Value(ValueDictionary{{"a", 1}, {"gone", Value()}, {"b", "x"}})},
        {"container set", [] {
             ValueDictionary dictionary;
             dictionary.set("a", 1);
             dictionary.set("gone", 2);
             dictionary.set("b", "x");
             dictionary.set("gone", Value());
             return Value(std::move(dictionary));
         }()},
        {"in place", [] {
             Value value = Value::dictionary({{"a", 1}, {"gone", 2}});
             value.mutableDictionary().set("gone", Value());
             value.mutableDictionary().set("b", "x");
             return value;
         }()},
    };
    for (const auto& row : rows) {
        // Each way of building must end with the same two members and the same JSON.
        EXPECT_EQ(row.built.count(), 2u) << row.name;
        EXPECT_FALSE(row.built.dictionary().contains("gone")) << row.name;
        EXPECT_EQ(jsonFromValue(row.built), R"({"a":1,"b":"x"})") << row.name;
    }
}

TEST(Value, CopiesDoNotShareChanges) {
    Value original = Value::dictionary({{"list", Value::array({1, 2})}});
    // Changes to the copy, and to a member taken out of it, must not reach the original.
    Value copy = original;
    copy.set("added", true);
    Value list = copy["list"];
    list.append(3);
    EXPECT_EQ(original.count(), 1u);
    EXPECT_EQ(copy.count(), 2u);
    EXPECT_EQ(original["list"].count(), 2u);
    EXPECT_EQ(list.count(), 3u);
}

TEST(Value, NumbersCompareByValueWhateverTheirKind) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_FALSE(Value(1) == Value("1"));
    // Dictionary equality ignores key order, and 1 equals 1.0 inside it; array equality does not
    // ignore order.
    EXPECT_EQ(Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2}, {"a", 1.0}}));
    EXPECT_FALSE(Value::array({1, 2}) == Value::array({2, 1}));
}

TEST(ValueJson, ReadsTypesInOrderAndWritesCompactUntouchedStrings) {
    // "big" is 2^64 − 1, past the int64 range, so it reads as a double. That double rounds to
    // 2^64, which is why it is written back as 18446744073709551616.
    const std::string text =
        R"({"z":"中文/\u00e9","b":true,"n":null,"i":-7,"d":2.5,"w":1.0,"big":18446744073709551615,"a":[1,{"k":"v"}]})";
    std::optional<Value> value = valueFromJson(text);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["z"].string(), "中文/\xC3\xA9");
    EXPECT_TRUE((*value)["b"].isBool());
    EXPECT_TRUE((*value)["n"].isNull());
    EXPECT_TRUE((*value)["i"].isInteger());
    EXPECT_TRUE((*value)["d"].isDouble());
    EXPECT_TRUE((*value)["big"].isDouble());
    EXPECT_EQ((*value)["a"].at(1)["k"].string(), "v");
    EXPECT_EQ((*value).dictionary().entries().front().first, "z");

    // "w" was read as the double 1.0 but is written as 1, since whole doubles lose their fraction.
    EXPECT_EQ(jsonFromValue(*value),
              R"({"z":"中文/é","b":true,"n":null,"i":-7,"d":2.5,"w":1,"big":18446744073709551616,"a":[1,{"k":"v"}]})");
    EXPECT_EQ(jsonFromValue(Value::dictionary({{"q", "say \"hi\"\n\t\x01"}})), R"({"q":"say \"hi\"\n\t\u0001"})");
    EXPECT_EQ(jsonFromValue(Value(ValueDictionary())), "{}");
}

TEST(ValueJson, RefusesWhatJsonCannotHoldOrIsNotJson) {
    std::string error;
    // Data has no JSON form, and the error string gets a reason.
    EXPECT_FALSE(jsonFromValue(Value::dictionary({{"d", Value::data("x")}}), {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(jsonFromValue(Value::array({std::numeric_limits<double>::infinity()})));
    EXPECT_FALSE(jsonFromValue(Value::array({"\xFF"})));
    // A top-level value that is not a container is refused unless allowFragments is set.
    EXPECT_FALSE(jsonFromValue(Value("fragment")));
    EXPECT_EQ(jsonFromValue(Value("fragment"), {.allowFragments = true}), "\"fragment\"");

    // Reading refuses empty text, cut-off or badly punctuated input, bad literals, invalid UTF-8,
    // a bare number, and anything after the value.
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nul", "\"\xFF\"", "123", "{} x"}) {
        EXPECT_FALSE(valueFromJson(text)) << text;
    }
    EXPECT_EQ(valueFromJson("123", {.allowFragments = true})->intValue(), 123);
}

TEST(ValueJson, DeepNestingIsRefusedNotRecursedInto) {
    // 100000 levels must be refused with an error that mentions nesting, while 200 levels still
    // parse.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string error;
    EXPECT_FALSE(valueFromJson(deep, {}, &error));
    EXPECT_NE(error.find("nesting"), std::string::npos);
    const std::string shallow = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(valueFromJson(shallow));
}

TEST(ValueJson, RepeatedKeysKeepTheirFirstPlaceAndLastValue) {
    // A repeated key stays where it first appeared and takes the last value given.
    auto value = valueFromJson(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->count(), 2u);
    EXPECT_EQ(value->dictionary().entries().front().first, "a");
    EXPECT_EQ((*value)["a"].intValue(), 3);
}

}  // namespace
}  // namespace oskit
