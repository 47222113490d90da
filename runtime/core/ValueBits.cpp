/*
 * Reads and writes the engine's 64-bit value handles as bits, but only once the layout has been
 * proven. checkValueBits runs layoutMatches against handles the engine itself makes and stores the
 * verdict in g_layoutCheck. Every public reader and writer consults that flag first, so nothing is
 * decoded while it is Unchecked or Off. encode stores whole numbers of 32-bit range under
 * kNumberTag and shifts every other double up by kDoubleOffset; decode undoes both.
 */
#include "runtime/core/ValueBits.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavix {

namespace {

// Integers carry all of the top tag bits; other numbers are offset so that some, not all, are set.
constexpr uint64_t kNumberTag = 0xFFFE000000000000ull;
constexpr uint64_t kDoubleOffset = 1ull << 49;
constexpr uint64_t kOtherTag = 0x2;
constexpr uint64_t kFalse = 0x6;
constexpr uint64_t kTrue = 0x7;
constexpr uint64_t kUndefined = 0xA;
constexpr uint64_t kNull = 0x2;
// The engine's one NaN: every NaN it makes has these bits.
constexpr uint64_t kPureNaN = 0x7FF8000000000000ull;

enum class LayoutCheck { Unchecked, On, Off };
// Set once, by the first engine's start; read by every thread that converts values.
std::atomic<LayoutCheck> g_layoutCheck{LayoutCheck::Unchecked};

LayoutCheck layoutCheck() {
    return g_layoutCheck.load(std::memory_order_relaxed);
}

uint64_t bitsOf(JSValueRef value) {
    return reinterpret_cast<uint64_t>(value);
}

ValueBitsRead decode(uint64_t bits) {
    // All tag bits set: the low 32 bits are a signed integer, so 0xFFFE0000FFFFFFFF reads as -1.
    if ((bits & kNumberTag) == kNumberTag) {
        return {ValueBitsKind::Number, static_cast<double>(static_cast<int32_t>(bits))};
    }
    if ((bits & kNumberTag) != 0) {
        // Some tag bits set: a double stored with the offset added.
        return {ValueBitsKind::Number, std::bit_cast<double>(bits - kDoubleOffset)};
    }
    switch (bits) {
    case kFalse:
        return {ValueBitsKind::Boolean, 0};
    case kTrue:
        return {ValueBitsKind::Boolean, 1};
    case kNull:
        return {ValueBitsKind::Null, 0};
    case kUndefined:
        return {ValueBitsKind::Undefined, std::numeric_limits<double>::quiet_NaN()};
    default:
        return {};
    }
}

// As the engine stores a number: whole numbers of 32-bit range (but -0) as integers.
uint64_t encode(double number) {
    // Worked: 7.0 becomes kNumberTag | 7; -0.0 passes the range test and casts to 0 but keeps its
    // sign bit, so it takes the double path, as do 1.5 and 2147483648.0.
    if (number >= -2147483648.0 && number <= 2147483647.0) {
        const auto whole = static_cast<int32_t>(number);
        if (whole == number && !(whole == 0 && std::signbit(number))) {
            return kNumberTag | static_cast<uint32_t>(whole);
        }
    }
    // Every NaN becomes kPureNaN so the result matches the one NaN the engine makes; 1.5
    // (0x3FF8000000000000) becomes 0x3FFA000000000000.
    const uint64_t bits = std::isnan(number) ? kPureNaN : std::bit_cast<uint64_t>(number);
    return bits + kDoubleOffset;
}

bool sameNumber(double a, double b) {
    // NaN matches only NaN, and 0.0 and -0.0 differ, so values that == would merge are told apart.
    return std::isnan(a) ? std::isnan(b) : a == b && std::signbit(a) == std::signbit(b);
}

bool layoutMatches(JSContextRef context) {
    // Each edge of the integer form and each special double is tried; a pass needs decode to read
    // the engine's handle back and encode to make the identical bits.
    const double numbers[] = {0.0, -0.0, 1.0, -1.0, 7.0, 1.5, -2.25, 2147483647.0, 2147483648.0,
                              -2147483648.0, -2147483649.0, 1e300, 4.9e-324,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (const double number : numbers) {
        const JSValueRef made = JSValueMakeNumber(context, number);
        const ValueBitsRead read = decode(bitsOf(made));
        if (read.kind != ValueBitsKind::Number || !sameNumber(read.number, number) ||
            encode(number) != bitsOf(made)) {
            return false;
        }
    }
    const ValueBitsRead falseRead = decode(bitsOf(JSValueMakeBoolean(context, false)));
    const ValueBitsRead trueRead = decode(bitsOf(JSValueMakeBoolean(context, true)));
    if (falseRead.kind != ValueBitsKind::Boolean || falseRead.number != 0 ||
        trueRead.kind != ValueBitsKind::Boolean || trueRead.number != 1 ||
        decode(bitsOf(JSValueMakeNull(context))).kind != ValueBitsKind::Null ||
        decode(bitsOf(JSValueMakeUndefined(context))).kind != ValueBitsKind::Undefined) {
        return false;
    }
    // Heap values are their cells' addresses, with none of the tag bits.
    JSStringRef text = JSStringCreateWithUTF8CString("text");
    const JSValueRef cells[] = {JSObjectMake(context, nullptr, nullptr), JSValueMakeString(context, text)};
    JSStringRelease(text);
    for (const JSValueRef cell : cells) {
        // Cells must carry neither tag; kFalse, kTrue, kNull and kUndefined all have bit 0x2 set,
        // which is how isCellValue's test tells cells from them.
        if (!cell || (bitsOf(cell) & (kNumberTag | kOtherTag)) != 0) {
            return false;
        }
    }
    // An object's value handle is its object handle.
    return JSValueToObject(context, cells[0], nullptr) == cells[0];
}

}  // namespace

bool checkValueBits(JSContextRef context) {
    // A null context leaves the state Unchecked, so a later call with a context can still run the
    // test.
    if (layoutCheck() == LayoutCheck::Unchecked && context) {
        g_layoutCheck.store(layoutMatches(context) ? LayoutCheck::On : LayoutCheck::Off, std::memory_order_relaxed);
    }
    return layoutCheck() == LayoutCheck::On;
}

bool valueBitsEnabled() {
    return layoutCheck() == LayoutCheck::On;
}

ValueBitsRead readValueBits(JSValueRef value) {
    // A null handle reads as Other instead of being decoded.
    if (layoutCheck() != LayoutCheck::On || !value) {
        return {};
    }
    return decode(bitsOf(value));
}

bool isCellValue(JSValueRef value) {
    return layoutCheck() == LayoutCheck::On && value && (bitsOf(value) & (kNumberTag | kOtherTag)) == 0;
}

JSValueRef numberValueBits(double number) {
    if (layoutCheck() != LayoutCheck::On) {
        return nullptr;
    }
    return reinterpret_cast<JSValueRef>(encode(number));
}

}  // namespace tavix
