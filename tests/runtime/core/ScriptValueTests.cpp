/*
 * Checks the value conversion and binding helpers against a live engine. Each test starts the
 * engine through the EngineTest fixture, evaluates a small script and passes the resulting handle
 * through the helpers, then compares the answer with a C++ value. Table rows are traced with
 * SCOPED_TRACE, so a failing row names its own expression. The last two tests need no engine: one
 * exercises the bounds checks of the buffer reader, and the other exercises how text options are
 * parsed, with the process-wide option store cleared around it.
 */
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/core/ValueBits.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace tavix::test {
namespace {

using ScriptValueTest = EngineTest;

// One row of the conversion table: a script expression and what each of the four conversions must
// give for its value.
struct ConversionRow {
    const char* expression;
    bool asBool;
    double asNumber;  // NaN: expect NaN
    int32_t asInt32;
    uint32_t asUint32;
};

TEST_F(ScriptValueTest, ConversionsFollowTheTable) {
    start();
    // The rows follow 32-bit wrap-around. 2147483648 is 2^31, so as int32 it is INT32_MIN and as
    // uint32 it is 0x80000000. 4294967295 and -1 both give all bits set. -2.9 truncates toward
    // zero to -2, which as uint32 is 2^32 - 2, or 0xfffffffe.
    const ConversionRow rows[] = {
        {"NaN", false, NAN, 0, 0u},
        {"-0", false, -0.0, 0, 0u},
        {"2147483648", true, 2147483648.0, INT32_MIN, 0x80000000u},
        {"4294967295", true, 4294967295.0, -1, 0xffffffffu},
        {"-1", true, -1, -1, 0xffffffffu},
        {"-2.9", true, -2.9, -2, 0xfffffffeu},
        {"1e30", true, 1e30, -1, 0xffffffffu},
        {"true", true, 1, 1, 1u},
        {"false", false, 0, 0, 0u},
        {"undefined", false, NAN, 0, 0u},
        {"null", false, 0, 0, 0u},
        {"'12'", true, 12, 12, 12u},
        {"''", false, 0, 0, 0u},
        {"'abc'", true, NAN, 0, 0u},
        {"({})", true, NAN, 0, 0u},
        {"[7]", true, 7, 7, 7u},
    };
    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.expression);
        ScriptValue value{context(), eval(row.expression)};
        EXPECT_EQ(jsValueToBool(value), row.asBool);
        double number = jsValueToNumber(value);
        // NaN never equals itself, so a NaN row is checked with isnan instead of EXPECT_EQ.
        if (std::isnan(row.asNumber)) {
            EXPECT_TRUE(std::isnan(number));
        } else {
            EXPECT_EQ(number, row.asNumber);
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared on its own; this
            // is what gives the "-0" row its meaning.
            EXPECT_EQ(std::signbit(number), std::signbit(row.asNumber));
        }
        EXPECT_EQ(jsValueToInt32(value), row.asInt32);
        EXPECT_EQ(jsValueToUint32(value), row.asUint32);
    }
}

// Conversions read numbers and the other immediates from the value handles' bits: those reads must
// be on for this engine (so the table above tests them) and agree with the engine's own answers,
// whichever way the engine stored a number (integer or double form).
TEST_F(ScriptValueTest, ValueBitsAgreeWithTheEngine) {
    start();
    // The test stops here if bit reads are off, since the conversions would then take another
    // route and the table above would not test them.
    ASSERT_TRUE(valueBitsEnabled());
    // The expressions mix several kinds of number: small integers, -0, results that need a double,
    // overflow to plus or minus infinity, NaN from 0 / 0, and the smallest subnormal 5e-324. They
    // also include booleans, null, undefined, and kinds the engine keeps as heap cells.
    const char* expressions[] = {"0",         "-0",          "1.5 * 2",       "0.1 + 0.2",  "-2147483648",
                                 "2147483647 + 1", "1e308 * 10", "-1e308 * 10", "0 / 0",      "5e-324",
                                 "[1.25, 3][0]",   "true",       "false",       "null",       "undefined",
                                 "'7'",            "({})",       "Symbol('s')", "[]"};
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        const JSValueRef value = eval(expression);
        const ValueBitsRead read = readValueBits(value);
        switch (JSValueGetType(context(), value)) {
        case kJSTypeNumber: {
            ASSERT_EQ(read.kind, ValueBitsKind::Number);
            const double number = JSValueToNumber(context(), value, nullptr);
            EXPECT_TRUE(std::isnan(number) ? std::isnan(read.number)
                                           : read.number == number && std::signbit(read.number) == std::signbit(number));
            // A made number is the same value as the engine's own.
            const JSValueRef made = numberValueBits(number);
            // Handles are compared here, not values. The test expects a number built from bits to
            // be the very handle the engine makes, which can hold only because numbers are not
            // cells, as the next check asserts.
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made, JSValueMakeNumber(context(), number));
            EXPECT_FALSE(isCellValue(value));
            break;
        }
        case kJSTypeBoolean:
            EXPECT_EQ(read.kind, ValueBitsKind::Boolean);
            // A boolean reads as number 1 or 0.
            EXPECT_EQ(read.number, JSValueToBoolean(context(), value) ? 1 : 0);
            break;
        case kJSTypeNull:
            EXPECT_EQ(read.kind, ValueBitsKind::Null);
            break;
        case kJSTypeUndefined:
            EXPECT_EQ(read.kind, ValueBitsKind::Undefined);
            break;
        // Strings, objects, symbols and arrays land here: the bit read gives Other and the handle
        // is a cell.
        default:
            EXPECT_EQ(read.kind, ValueBitsKind::Other);
            EXPECT_TRUE(isCellValue(value));
        }
    }
    // A null handle reads as Other, not as null or undefined.
    EXPECT_EQ(readValueBits(nullptr).kind, ValueBitsKind::Other);
}

TEST_F(ScriptValueTest, AbsentValueReadsAsNullZeroAndEmpty) {
    start();
    // A null handle stands for an absent value. Every reader must give its neutral result for it
    // rather than fail.
    ScriptValue absent{context(), nullptr};
    EXPECT_EQ(jsValueType(absent), kJSTypeNull);
    EXPECT_FALSE(jsValueToBool(absent));
    EXPECT_EQ(jsValueToNumber(absent), 0);
    EXPECT_EQ(jsValueToStdString(absent), "");
    EXPECT_EQ(asObject(absent), nullptr);
    // A float conversion turns NaN into 0, not into a float NaN.
    EXPECT_EQ(jsValueToFloat(ScriptValue{context(), eval("NaN")}), 0.0f);
}

TEST_F(ScriptValueTest, MadeNumbersKeepNegativeZeroAndLargeValues) {
    start();
    // Object.is is used because == cannot tell -0 from 0.
    JSValueRef check = eval("(function(x, expected) { return Object.is(x, expected); })");
    struct Row {
        double value;
        const char* expected;
    } rows[] = {
        {-0.0, "-0"}, {5.0, "5"}, {2147483648.0, "2147483648"}, {-2147483649.0, "-2147483649"}, {0.5, "0.5"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        // 2147483648 and -2147483649 lie just past the int32 range on each side. The Object.is
        // check fails if makeJsNumber narrows them or drops the sign of -0.
        JSValueRef args[2] = {makeJsNumber(context(), row.value), eval(row.expected)};
        ScriptValue result = ScriptValue{context(), check}.callFunction(nullptr, 2, args);
        EXPECT_TRUE(jsValueToBool(result));
    }
}

TEST_F(ScriptValueTest, StringsRoundTripAsUtf8) {
    start();
    const char* text = "h\xc3\xa9llo \xe4\xb8\xad \xf0\x9f\x98\x80";
    JSValueRef value = makeJsStringValue(context(), text);
    EXPECT_EQ(jsValueToStdString(ScriptValue{context(), value}), text);
    setGlobal("s", value);
    // length counts UTF-16 units, not bytes, so each multibyte UTF-8 sequence shrinks to one or
    // two units.
    EXPECT_EQ(jsValueToInt32(ScriptValue{context(), eval("s.length")}), 10);
    // The JSON comes out compact, with no spaces after colons or commas.
    EXPECT_EQ(toJsonString(ScriptValue{context(), eval("({a: [1, 'x']})")}), "{\"a\":[1,\"x\"]}");
}

// Short text takes a faster road through the engine than long text; both must give the same.
TEST_F(ScriptValueTest, ShortAndLongTextConvertAlike) {
    start();
    // Rows run from empty to just over a thousand bytes. accented400 is 800 bytes but only 400
    // units, so byte and unit counts differ in long text too.
    const std::string ascii1023(1023, 'a');
    const std::string ascii1024(1024, 'b');
    const std::string accented400 = [] {
        std::string text;
        for (int i = 0; i < 400; ++i) {
            text += "\xc3\xa9";
        }
        return text;
    }();
    const struct {
        std::string bytes;
        long length;        // -1: up to the first NUL
        std::string text;   // what script sees, back as UTF-8
        int units;          // its length in script
    } toScript[] = {
        {"", -1, "", 0},
        {"hello", -1, "hello", 5},
        {"hello", 3, "hel", 3},
        {std::string("a\0b", 3), 3, std::string("a\0b", 3), 3},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", -1, "caf\xc3\xa9 \xf0\x9f\x98\x80", 7},
        {ascii1023, -1, ascii1023, 1023},
        {ascii1024, -1, ascii1024, 1024},
        {ascii1024 + "tail", 1024, ascii1024, 1024},
        {ascii1024 + std::string("\0z", 2), 1026, ascii1024 + std::string("\0z", 2), 1026},
        {accented400, -1, accented400, 400},
    };
    for (const auto& row : toScript) {
        // Each row is also set as global s so that script can report its length; the first 20
        // bytes label a failing row. An explicit length may stop short of the buffer's end or
        // cover NUL bytes. The 1026-byte row keeps its NUL and the 'z' after it, while the 1024
        // row drops "tail".
        JSValueRef value = makeJsStringValue(context(), row.bytes.data(), row.length);
        setGlobal("s", value);
        EXPECT_EQ(jsValueToStdString(ScriptValue{context(), value}), row.text) << row.bytes.substr(0, 20);
        EXPECT_EQ(jsValueToInt32(ScriptValue{context(), eval("s.length")}), row.units) << row.bytes.substr(0, 20);
    }
    // An unpaired surrogate leaves as U+FFFD, short text or long, as a browser writes it.
    const struct {
        const char* expression;
        std::string text;
    } fromScript[] = {
        {"'a\\uD800b'", "a\xef\xbf\xbd" "b"},
        {"'x\\uDC00'", "x\xef\xbf\xbd"},
        {"'\\uDC00\\uD800'", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"'\\uD83D\\uDE00\\u00ff'", "\xf0\x9f\x98\x80\xc3\xbf"},
        {"'\\u00e9'.repeat(400) + '\\uD800!'", accented400 + "\xef\xbf\xbd!"},
        {"'q'.repeat(2000)", std::string(2000, 'q')},
    };
    // These rows go from script to native, including a lone surrogate inside 800 bytes of accented
    // text and a 2000-unit ASCII string.
    for (const auto& row : fromScript) {
        EXPECT_EQ(jsValueToStdString(ScriptValue{context(), eval(row.expression)}), row.text) << row.expression;
    }
}

TEST_F(ScriptValueTest, FailingAccessPrintsAndGivesNoValue) {
    start();
    ScriptValue object{
        context(), eval("({ get bad() { throw new Error('get'); }, set bad(v) { throw new Error('set'); },"
                        " toString() { throw new Error('str'); } })")};
    // Failures are printed to stdout, so stdout is captured around the three failing calls only.
    testing::internal::CaptureStdout();
    ScriptValue got = object.getProperty("bad");
    bool stored = setNamedProperty(context(), object.object(), "bad", makeJsNumber(context(), 1));
    std::string text = jsValueToStdString(object);
    std::string printed = testing::internal::GetCapturedStdout();
    // A failing get gives an empty value, a failing set returns false, and a failing toString
    // gives empty text. Each also prints its label followed by the error.
    EXPECT_TRUE(got.isEmpty());
    EXPECT_FALSE(stored);
    EXPECT_EQ(text, "");
    EXPECT_NE(printed.find("Failed to get property\nError: get\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Failed to set property\nError: set\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Failed toString\nError: str\n"), std::string::npos) << printed;
}

TEST_F(ScriptValueTest, CallMemberSkipsMissingAndNonFunctionMembers) {
    start();
    ScriptValue object{context(), eval("({ n: 3, twice(x) { return this.n * 2 + x; } })")};
    JSValueRef one = makeJsNumber(context(), 1);
    // twice runs with this bound to object: 3 * 2 + 1 = 7.
    EXPECT_EQ(jsValueToInt32(object.callMember("twice", 1, &one)), 7);
    // n is a number, not a function, so callMember gives an empty value instead of throwing.
    EXPECT_TRUE(object.callMember("n", 0, nullptr).isEmpty());
    EXPECT_TRUE(object.callMember("missing", 0, nullptr).isEmpty());
    JSValueRef exception = nullptr;
    // The thrown value 5 comes back through the exception out-parameter, not through the result.
    ScriptValue{context(), eval("(function() { throw 5; })")}.callFunction(nullptr, 0, nullptr, &exception);
    EXPECT_EQ(jsValueToInt32(ScriptValue{context(), exception}), 5);
}

// Native callback in the engine's function signature, bound below under the name sum.
JSValueRef sum(JSContextRef context, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
               JSValueRef*) {
    // Missing arguments read as absent: 0.
    return makeJsNumber(context, jsValueToNumber(scriptArg(context, argc, argv, 0)) +
                                     jsValueToNumber(scriptArg(context, argc, argv, 1)));
}

TEST_F(ScriptValueTest, BindingHelpersDefineFunctionsAndRefuseConstruction) {
    start();
    // The function and the class are placed on a plain object, which is then installed as global
    // t.
    JSObjectRef table = makePlainObject(context());
    const ScriptFunctionEntry functions[] = {{"sum", sum}};
    defineFunctions(context(), table, functions);
    static JSClassRef fixedClass = makeScriptClass("Fixed", nullptr, nullptr);
    // throwNotConstructor is given as the constructor callback, so new on the class throws the
    // TypeError checked below.
    registerClass(context(), table, fixedClass, "Fixed", throwNotConstructor);
    setGlobal("t", table);
    // t.sum(4) passes one argument, so the missing second one adds 0: 4 + 0 = 4.
    EXPECT_EQ(evalText("t.sum(2, 3) + ',' + t.sum(4)"), "5,4");
    EXPECT_EQ(evalText("try { new t.Fixed(); 'made' } catch (e) { String(e) }"),
              "TypeError: function is not a constructor");
}

TEST(ScriptBufferReader, ReadsOutsideTheBytesGiveZeroAndWritesNothing) {
    // Six bytes hold one whole uint32, because 6 / 4 rounds down.
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    ScriptBufferReader reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.count<uint32_t>(), 1u);
    // at indexes in units of its type. uint16 index 2 spans bytes 4 and 5 (values 5 and 6),
    // assembled low byte first as 0x0605.
    EXPECT_EQ(reader.at<uint16_t>(2), 0x0605);
    // uint16 index 3 would span bytes 6 and 7, past the end, so it reads 0. uint32 index 1,
    // spanning bytes 4 to 7, reads 0 the same way.
    EXPECT_EQ(reader.at<uint16_t>(3), 0);
    EXPECT_EQ(reader.at<uint32_t>(1), 0u);
    // put refuses that same out-of-range slot and leaves the bytes as they were.
    EXPECT_FALSE(reader.put<uint32_t>(1, 0xffffffffu));
    uint8_t out[4] = {};
    // read takes a byte offset: offset 4 plus 4 bytes ends past the 6-byte buffer.
    EXPECT_FALSE(reader.read(4, out, 4));
    // An offset of SIZE_MAX must fail rather than wrap around when offset and length are added.
    EXPECT_FALSE(reader.read(SIZE_MAX, out, 2));
    // Bytes 2 to 5 are copied in, so out[3] holds byte 5, whose value is 6.
    EXPECT_TRUE(reader.read(2, out, 4));
    EXPECT_EQ(out[3], 6);
    // A null buffer reads 0 even when given a nonzero size.
    EXPECT_EQ(ScriptBufferReader(nullptr, 100).at<uint8_t>(0), 0);
}

TEST(NativeOptions, ReadsTextsIntegersAndBooleans) {
    // Options live in a process-wide store, so it is cleared before this test and again at its
    // end.
    NativeOptions::clear();
    setOptionString("yes", "yEs");
    setOptionString("true", "TRUE");
    setOptionString("one", "1");
    setOptionString("two", "2");
    setOptionString("empty", "");
    setOptionString("number", "  -42abc");
    setOptionString("huge", "99999999999");
    // The truth test ignores case for "yes" and "true" and also accepts "1". Any other text, even
    // "2" or an empty string, is false; the default applies only when the name is absent.
    EXPECT_TRUE(getBoolOption("yes", false));
    EXPECT_TRUE(getBoolOption("true", false));
    EXPECT_TRUE(getBoolOption("one", false));
    EXPECT_FALSE(getBoolOption("two", true));
    EXPECT_FALSE(getBoolOption("empty", true));
    EXPECT_TRUE(getBoolOption("absent", true));
    // Integer parsing skips leading spaces and stops at the first non-digit, so "  -42abc" gives
    // -42. Text with no digits gives 0, not the default.
    EXPECT_EQ(getIntOption("number", 7), -42);
    EXPECT_EQ(getIntOption("yes", 7), 0);
    EXPECT_EQ(getIntOption("absent", 7), 7);
    // 99999999999 is beyond int32 and clamps to INT32_MAX.
    EXPECT_EQ(getIntOption("huge", 0), INT32_MAX);
    EXPECT_EQ(getOptionString("absent", "d"), "d");
    // slot returns a writable reference into the store, and getOptionString sees the change at
    // once.
    NativeOptions::slot("number") = "5";
    EXPECT_EQ(getOptionString("number", ""), "5");
    NativeOptions::clear();
    EXPECT_EQ(getOptionString("number", "gone"), "gone");
}

}  // namespace
}  // namespace tavix::test
