/*
 * Exercises Variant, the tagged value passed between native code and scripts, and its conversions
 * to and from script values. Plain tests check how each kind turns into text, number and truth,
 * how byte lengths follow the element kind, and how adopted and copied payloads are held. The
 * EngineTest-based tests call start() first, then send Variants to scripts and back through
 * variantToJsValue and jsValueToVariant(As). They also check the typed-array argument helpers on
 * matching views, plain arrays, mismatched kinds, and arrays whose claimed length passes
 * kMaxPlainArrayElements.
 */
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/core/Variant.h"
#include "runtime/core/VariantConvert.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tavix::test {
namespace {

using VariantTest = EngineTest;

// Each row pairs one Variant with its expected text, number and truth. A number prints with six
// decimals, so 1.5 gives "1.500000". The string "2.5x" still reads as 2.5. A NaN number is false,
// and a null C string prints "null" and is false.
TEST(Variant, TextNumberAndTruthFollowTheKind) {
    struct Row {
        const char* name;
        Variant value;
        std::string text;
        double number;
        bool truth;
    };
    Row rows[] = {
        {"undefined", Variant(), "undefined", 0, false},
        {"number", Variant::fromNumber(1.5), "1.500000", 1.5, true},
        {"NaN number", Variant::fromNumber(NAN), "nan", NAN, false},
        {"true", Variant::fromBool(true), "true", 0, true},
        {"string", Variant::fromCString("2.5x"), "2.5x", 2.5, true},
        {"null text", Variant::fromCString(nullptr), "null", 0, false},
        {"empty buffer", Variant::fromBuffer(VariantUint8Array, nullptr, 0), "", 0, false},
        {"key", Variant::fromScriptKey(3), "", 0, true},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value.toText(), row.text);
        // NaN never compares equal, so the NaN row checks only its text and truth.
        if (!std::isnan(row.number)) {
            EXPECT_EQ(row.value.toNumber(), row.number);
        }
        EXPECT_EQ(row.value.toBool(), row.truth);
    }
    // A null C string is held as the object kind, which is why it reads as "null" rather than as
    // empty text.
    EXPECT_EQ(Variant::fromCString(nullptr).kind(), VariantObject);
}

// A borrowed view of three elements has a byte length of three times the element size: three Int8
// elements give 3 bytes and three Float64 elements give 3 × 8 = 24. A string holds no elements,
// and a view asked for with the string kind comes back undefined.
TEST(Variant, ByteLengthCountsElementsOfTheKind) {
    const std::pair<uint32_t, size_t> rows[] = {
        {VariantInt8Array, 3},    {VariantUint8Array, 3},    {VariantArrayBuffer, 3},
        {VariantInt16Array, 6},   {VariantUint16Array, 6},   {VariantInt32Array, 12},
        {VariantUint32Array, 12}, {VariantFloat32Array, 12}, {VariantFloat64Array, 24},
    };
    for (auto [kind, bytes] : rows) {
        SCOPED_TRACE(kind);
        // The view borrows the address of `bytes`; only the kind and the count of 3 decide the
        // expected length.
        Variant view = Variant::borrowedView(kind, &bytes, 3);
        EXPECT_EQ(view.byteLength(), bytes);
    }
    EXPECT_EQ(Variant::fromCString("abc").byteLength(), 0u);
    EXPECT_TRUE(Variant::borrowedView(VariantString, nullptr, 3).isUndefined());
}

// An adopted C string keeps the caller's malloc'd pointer instead of copying it, and a move leaves
// the source undefined. fromBuffer copies the floats into storage it owns, which kVariantOwned
// marks in the kind word.
TEST(Variant, AdoptedAndCopiedPayloadsAreFreedOnce) {
    char* text = static_cast<char*>(std::malloc(4));
    std::memcpy(text, "abc", 4);
    Variant adopted = Variant::fromCString(text, true);
    EXPECT_EQ(adopted.string(), text);
    Variant moved = std::move(adopted);
    EXPECT_TRUE(adopted.isUndefined());
    EXPECT_STREQ(moved.string(), "abc");
    float values[2] = {1, 2};
    Variant copy = Variant::fromBuffer(VariantFloat32Array, values, sizeof values);
    EXPECT_NE(copy.data(), values);
    EXPECT_EQ(copy.kindWord(), VariantFloat32Array | kVariantOwned);
}

// fromObjectArray takes its own reference on each non-null object, raising the count from 1 to 2.
// A null entry reaches the script as null, and converting the script array back yields the same
// native pointers in the same order.
TEST_F(VariantTest, ObjectArrayRoundTripsAndReleasesEachObjectOnce) {
    start();
    CoreObject* probes[3] = {new Probe, nullptr, new Probe};
    {
        Variant list = Variant::fromObjectArray(probes, 3);
        EXPECT_EQ(probes[0]->refCount(), 2);
        setGlobal("list", variantToJsValue(context(), list));
        EXPECT_EQ(evalText("list.length + ':' + (list[1] === null) + ':' + (list[0] !== list[2])"),
                  "3:true:true");
        Variant back = jsValueToVariantAs(VariantObjectArray, ScriptValue{context(), eval("list")});
        ASSERT_EQ(back.count(), 3u);
        EXPECT_EQ(back.objects()[0], probes[0]);
        EXPECT_EQ(back.objects()[1], nullptr);
        EXPECT_EQ(back.objects()[2], probes[2]);
    }
    // Creator's reference, the wrapper's and the keep-alive entry's remain.
    EXPECT_EQ(probes[0]->refCount(), 3);
    EXPECT_EQ(probes[2]->refCount(), 3);
    probes[0]->release();
    probes[2]->release();
}

// A script null becomes the object kind with a null object, and NaN becomes the number 0 rather
// than NaN. Asking for a string turns 12 into "12", and script key 19 reaches scripts as the text
// "onSuccess".
TEST_F(VariantTest, ScriptValuesConvertByTheirOwnType) {
    start();
    EXPECT_TRUE(jsValueToVariant(ScriptValue{context(), eval("undefined")}).isUndefined());
    Variant null = jsValueToVariant(ScriptValue{context(), eval("null")});
    EXPECT_EQ(null.kind(), VariantObject);
    EXPECT_EQ(null.object(), nullptr);
    Variant nan = jsValueToVariant(ScriptValue{context(), eval("NaN")});
    EXPECT_EQ(nan.kind(), VariantNumber);
    EXPECT_EQ(nan.number(), 0);
    Variant text = jsValueToVariantAs(VariantString, ScriptValue{context(), eval("12")});
    EXPECT_STREQ(text.string(), "12");
    Variant key = Variant::fromScriptKey(19);
    EXPECT_EQ(jsValueToStdString(ScriptValue{context(), variantToJsValue(context(), key)}), "onSuccess");
}

// `part` covers elements 2 and 3 of `whole`, so its view counts 2 and starts at the value 3. A
// Uint8ClampedArray passes as a Uint8 view. A Float32Array asked for as Int32 keeps the requested
// kind but carries no data and a count of 0.
TEST_F(VariantTest, TypedArraysCrossAsBorrowedViewsOfTheirBytes) {
    start();
    eval("var whole = new Int16Array([1, 2, 3, 4, 5]); var part = whole.subarray(2, 4);");
    Variant view = jsValueToVariant(ScriptValue{context(), eval("part")});
    EXPECT_EQ(view.kindWord(), VariantInt16Array | kVariantBorrowed);
    ASSERT_EQ(view.count(), 2u);
    EXPECT_EQ(static_cast<int16_t*>(view.data())[0], 3);
    Variant clamped =
        jsValueToVariantAs(VariantUint8Array, ScriptValue{context(), eval("new Uint8ClampedArray(4)")});
    EXPECT_EQ(clamped.count(), 4u);
    Variant mismatch =
        jsValueToVariantAs(VariantInt32Array, ScriptValue{context(), eval("new Float32Array(4)")});
    EXPECT_EQ(mismatch.kindWord(), VariantInt32Array | kVariantBorrowed);
    EXPECT_EQ(mismatch.data(), nullptr);
    EXPECT_EQ(mismatch.count(), 0u);
}

// The borrowed view shares native memory, so writing 21 into native[1] after the conversion shows
// in the script. fromBuffer copied `values` when the Variant was made, so setting values[0] to 9
// later leaves "0.5,1.5". Empty buffers become zero-length arrays.
TEST_F(VariantTest, VariantsBecomeTypedArraysOwnedOrBorrowed) {
    start();
    int32_t native[3] = {10, 20, 30};
    Variant borrowed = Variant::borrowedView(VariantInt32Array, native, 3);
    setGlobal("b", variantToJsValue(context(), borrowed));
    native[1] = 21;
    EXPECT_EQ(evalText("b.constructor.name + ':' + b.join()"), "Int32Array:10,21,30");

    float values[2] = {0.5f, 1.5f};
    Variant owned = Variant::fromBuffer(VariantFloat32Array, values, sizeof values);
    EXPECT_EQ(owned.count(), 2u);
    EXPECT_EQ(owned.byteLength(), sizeof values);
    setGlobal("o", variantToJsValue(context(), owned));
    values[0] = 9;
    EXPECT_EQ(evalText("o.constructor.name + ':' + o.length + ':' + o.join()"), "Float32Array:2:0.5,1.5");

    setGlobal("e", variantToJsValue(context(), Variant::fromBuffer(VariantUint16Array, nullptr, 0)));
    setGlobal("ab", variantToJsValue(context(), Variant::fromBuffer(VariantArrayBuffer, nullptr, 0)));
    EXPECT_EQ(evalText("e.constructor.name + ':' + e.length + ':' + ab.byteLength"), "Uint16Array:0:0");
    collectNow();
}

TEST_F(VariantTest, NumberArrayArgumentsTakeMatchingViewsOrPlainArrays) {
    start();
    struct Row {
        const char* expression;
        bool hasData;
        std::vector<int32_t> ints;
    } rows[] = {
        {"new Int32Array([4, -5])", true, {4, -5}},
        {"new Int32Array(new ArrayBuffer(16), 8, 1)", true, {0}},
        {"[1.9, NaN, -2.5, '7']", true, {1, 0, -2, 7}},
        {"new Float32Array([1, 2])", false, {}},
        {"new Uint8Array(4)", false, {}},
        {"[]", false, {}},
        {"'1,2'", false, {}},
        {"undefined", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        Int32ArrayArg arg(ScriptValue{context(), eval(row.expression)});
        EXPECT_EQ(arg.hasData(), row.hasData);
        ASSERT_EQ(arg.count(), row.ints.size());
        for (size_t i = 0; i < row.ints.size(); ++i) {
            EXPECT_EQ(arg.bytes().at<int32_t>(i), row.ints[i]);
        }
    }
    // Floats keep NaN, undefined (as NaN) and the infinities, as a Float32Array would.
    Float32ArrayArg floats(ScriptValue{context(), eval("[0.25, NaN, undefined, -Infinity, null]")});
    ASSERT_EQ(floats.count(), 5u);
    EXPECT_EQ(floats.bytes().at<float>(0), 0.25f);
    EXPECT_TRUE(std::isnan(floats.bytes().at<float>(1)));
    EXPECT_TRUE(std::isnan(floats.bytes().at<float>(2)));
    EXPECT_EQ(floats.bytes().at<float>(3), -std::numeric_limits<float>::infinity());
    // A null item becomes 0, while undefined became NaN.
    EXPECT_EQ(floats.bytes().at<float>(4), 0.0f);
    EXPECT_FALSE(Float32ArrayArg(ScriptValue{context(), eval("new Int32Array(2)")}).hasData());
    // TypedArrayArg takes a view of any element type. subarray(1) of three Uint16 values leaves 2
    // elements, so 2 × 2 = 4 bytes, with element 1 holding 3.
    TypedArrayArg any(ScriptValue{context(), eval("new Uint16Array([1, 2, 3]).subarray(1)")});
    EXPECT_EQ(any.elementCode(), ElementUint16);
    EXPECT_EQ(any.byteLength(), 4u);
    EXPECT_EQ(any.bytes().at<uint16_t>(1), 3);
    EXPECT_FALSE(TypedArrayArg(ScriptValue{context(), eval("[1, 2]")}).hasData());
}

// For a plain array, Uint8ArrayArg works on a zeroed buffer of the array's length, so index 0
// reads 0 even though the array holds 9. Once the argument's scope ends, the whole buffer lands
// back in the array as 200, the untouched 0, and 7. A put past the end returns false. A
// Uint8ClampedArray is written in place.
TEST_F(VariantTest, Uint8ArgumentWritesBackIntoPlainArrays) {
    start();
    eval("var plain = [9, 9, 9]; var clamped = new Uint8ClampedArray(2);");
    {
        Uint8ArrayArg out(ScriptValue{context(), eval("plain")});
        ASSERT_TRUE(out.isPlainArray());
        EXPECT_EQ(out.bytes().at<uint8_t>(0), 0);
        out.bytes().put<uint8_t>(0, 200);
        out.bytes().put<uint8_t>(2, 7);
        EXPECT_FALSE(out.bytes().put<uint8_t>(3, 1));
    }
    EXPECT_EQ(evalText("plain.join()"), "200,0,7");
    {
        Uint8ArrayArg view(ScriptValue{context(), eval("clamped")});
        EXPECT_FALSE(view.isPlainArray());
        view.bytes().put<uint8_t>(1, 5);
    }
    EXPECT_EQ(evalText("clamped.join()"), "0,5");
    EXPECT_FALSE(Uint8ArrayArg(ScriptValue{context(), eval("new Int8Array(2)")}).hasData());
}

// A plain array's "length" is only the script's claim: a sparse array can claim 2^32 - 1 while
// holding nothing, and copying that element by element would hold the main thread for minutes.
// Past the bound every plain-array argument is refused at once; up to it, holes still convert.
TEST_F(VariantTest, PlainArraysPastTheElementBoundAreRefusedUnread) {
    // Index 0 of each claimed array is a getter that counts reads, so `reads` shows whether any
    // conversion touched an element.
    start();
    const std::string setup =
        "var reads = 0;"
        "function claim(n) { var a = []; Object.defineProperty(a, 0, {get() { ++reads; return 3; }});"
        "  a.length = n; return a; }"
        "var atBound = claim(" + std::to_string(kMaxPlainArrayElements) + ");"
        "var pastBound = claim(" + std::to_string(kMaxPlainArrayElements + 1) + ");"
        "var huge = claim(4294967295);";
    eval(setup.c_str());
    // Every converter refuses both arrays past the bound, and the Uint8 argument does not treat
    // them as plain arrays, so it has nothing to write back.
    for (const char* name : {"pastBound", "huge"}) {
        SCOPED_TRACE(name);
        const ScriptValue value{context(), eval(name)};
        EXPECT_FALSE(Int32ArrayArg(value).hasData());
        EXPECT_FALSE(Float32ArrayArg(value).hasData());
        {
            Uint8ArrayArg out(value);
            EXPECT_FALSE(out.hasData());
            EXPECT_FALSE(out.isPlainArray());
        }
        EXPECT_TRUE(jsValueToVariantAs(VariantObjectArray, value).isUndefined());
    }
    // Nothing was read from the refused arrays, and nothing was written back into them.
    EXPECT_EQ(evalText("String(reads)"), "0");
    EXPECT_EQ(evalText("huge.length + ':' + Object.getOwnPropertyNames(huge).join()"), "4294967295:0,length");

    // An array exactly at the bound converts in full: index 0 reads 3 through the getter, and the
    // last slot, a hole, reads 0.
    Int32ArrayArg ints(ScriptValue{context(), eval("atBound")});
    ASSERT_EQ(ints.count(), size_t{kMaxPlainArrayElements});
    EXPECT_EQ(ints.bytes().at<int32_t>(0), 3);
    EXPECT_EQ(ints.bytes().at<int32_t>(kMaxPlainArrayElements - 1), 0);
    // Small arrays are unaffected: two items, one of them null, give an object array of count 2.
    Variant objects = jsValueToVariantAs(VariantObjectArray, ScriptValue{context(), eval("[{}, null]")});
    EXPECT_EQ(objects.count(), 2u);
}

}  // namespace
}  // namespace tavix::test
