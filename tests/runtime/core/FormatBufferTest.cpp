/*
 * Checks FormatBuffer's storage growth while keeping the text whole and NUL-terminated. The buffer
 * starts inline at 512 bytes, moves to the heap when an append outgrows it, and past 1 MiB grows
 * in 1 MiB steps. appendf appends printf-style output and returns the bytes it added, while format
 * replaces the contents.
 */
#include "runtime/core/FormatBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

constexpr size_t kMiB = 1024 * 1024;

TEST(FormatBuffer, GrowthRuleAcrossAppends) {
    // Each step appends to the same buffer; the text must stay whole across every move.
    const struct {
        const char* name;
        size_t appended;
        size_t capacity;
        bool isInline;
    } steps[] = {
        {"nothing", 0, 512, true},
        {"up to 511 bytes stays inline", 511, 512, true},
        {"one more byte doubles", 1, 1024, false},
        {"fits exactly with its NUL", 511, 1024, false},
        {"large append takes length + capacity + 32 rounded down to 32", 2000, 3040, false},
        {"doubling wins when larger", 1100, 6080, false},
        {"jump past 1 MiB", kMiB, 1054688, false},
        {"past 1 MiB growth adds 1 MiB", 10000, 1054688 + kMiB, false},
    };
    FormatBuffer buffer;
    std::string expected;
    char next = 'a';
    // Each step appends the next letter, wrapping after 'z', so a lost or shifted chunk changes
    // the compared text.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        std::string chunk(step.appended, next);
        next = next == 'z' ? 'a' : static_cast<char>(next + 1);
        buffer.append(chunk.data(), static_cast<long>(chunk.size()));
        expected += chunk;
        EXPECT_EQ(buffer.capacity(), step.capacity);
        EXPECT_EQ(buffer.isInline(), step.isInline);
        ASSERT_EQ(buffer.length(), expected.size());
        // Checks the terminating NUL after every move, not just the length.
        EXPECT_EQ(buffer.data()[buffer.length()], '\0');
        EXPECT_EQ(std::string(buffer.data(), buffer.length()), expected);
    }
}

TEST(FormatBuffer, AppendfGrowsAndFormatStartsOver) {
    FormatBuffer buffer;
    // "id=42;" is 6 bytes.
    EXPECT_EQ(buffer.appendf("%s=%d;", "id", 42), 6u);
    std::string wide(600, 'w');
    // 606 bytes plus the NUL no longer fit 512, so capacity doubles to 1024.
    EXPECT_EQ(buffer.appendf("%s", wide.c_str()), 600u);
    EXPECT_EQ(buffer.capacity(), 1024u);
    EXPECT_EQ(std::string(buffer.data()), "id=42;" + wide);

    // One formatted text far larger than double the capacity.
    std::string huge(5000, 'h');
    buffer.appendf("%s", huge.c_str());
    // The length is 6 + 600 + 5000 = 5606; capacity must also hold the NUL and stay a multiple of
    // 32.
    EXPECT_EQ(buffer.length(), 5606u);
    EXPECT_GE(buffer.capacity(), 5607u);
    EXPECT_EQ(buffer.capacity() % 32, 0u);

    // format starts over at zero length and returns the 5 bytes written.
    EXPECT_EQ(buffer.format("%05d", 7), 5u);
    EXPECT_STREQ(buffer.data(), "00007");
    EXPECT_EQ(buffer.length(), 5u);
}

TEST(FormatBuffer, AppendWithoutLengthReadsUpToNul) {
    FormatBuffer buffer;
    buffer.append("abc");
    // Without a length, append copies up to the NUL; with 2 it copies only "de".
    buffer.append("defgh", 2);
    EXPECT_STREQ(buffer.data(), "abcde");
    EXPECT_EQ(buffer.length(), 5u);
}

}  // namespace
}  // namespace tavix
