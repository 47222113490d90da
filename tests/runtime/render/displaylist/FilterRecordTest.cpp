/*
 * These tests cover FilterRecord. Uniform names come from a blank-terminated list, and a flat
 * value array is walked as a count followed by that many values, giving each uniform an offset and
 * a count. Once values are set their length is fixed, and a single uniform can only be replaced
 * with exactly its own count. Each record is created with new and left to the filter table, which
 * the fixture's TearDown empties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/render/displaylist/FilterRecord.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::DisplayListTest;

class FilterRecordTest : public DisplayListTest {
protected:
    FilterRecord* filter() { return new FilterRecord(); }  // the filter table keeps it
    // This turns the uniforms into (offset, count) pairs so a whole table can be compared in one
    // expectation.
    static std::vector<std::pair<int32_t, int32_t>> table(const FilterRecord& record) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const FilterRecord::Uniform& uniform : record.uniforms()) {
            out.emplace_back(uniform.offset, uniform.count);
        }
        return out;
    }
};

// A name counts only when a blank follows it. So "a b" indexes a alone, and "matri", a prefix of
// "matrix", is not found.
TEST_F(FilterRecordTest, UniformNamesEndWithABlank) {
    struct Row {
        const char* names;
        std::vector<const char*> indexed;
        std::vector<const char*> missing;
    };
    const Row rows[] = {
        {"a b ", {"a", "b"}, {}},
        {"a b", {"a"}, {"b"}},
        {"matrix ", {"matrix"}, {"matri"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.names);
        FilterRecord* record = filter();
        record->setFilterData("v", "f", row.names);
        for (size_t i = 0; i < row.indexed.size(); ++i) {
            EXPECT_EQ(record->uniformIndex(row.indexed[i]), static_cast<int32_t>(i));
        }
        for (const char* name : row.missing) {
            EXPECT_EQ(record->uniformIndex(name), -1);
        }
        EXPECT_EQ(record->uniforms().size(), row.indexed.size());
    }
}

// Empty names leave the old two-entry table in place while the sources are still replaced.
TEST_F(FilterRecordTest, EmptyNamesKeepTheTable) {
    FilterRecord* record = filter();
    record->setFilterData("v1", "f1", "a b ");
    record->setFilterData("v2", "f2", "");
    EXPECT_EQ(record->uniforms().size(), 2u);
    EXPECT_EQ(record->vertexSource(), "v2");
}

// In {2, 0.5, 0.25, 1, 7}, count 2 sits at 0 with values at 1 and 2, giving (1,2), and count 1
// sits at 3 with its value at 4, giving (4,1). A count that runs past the end, or one that is
// negative, fractional, NaN or huge, stops the walk and leaves (0,0). A count of 0 gives (1,0).
// Each call still returns true.
TEST_F(FilterRecordTest, UniformWalk) {
    struct Row {
        const char* name;
        std::vector<double> values;
        std::vector<std::pair<int32_t, int32_t>> expected;
    };
    const Row rows[] = {
        {"two uniforms", {2, 0.5, 0.25, 1, 7}, {{1, 2}, {4, 1}}},
        {"count past the end stops the walk", {1, 5, 9, 1}, {{1, 1}, {0, 0}}},
        {"negative count", {-1, 5, 1, 2}, {{0, 0}, {0, 0}}},
        {"fractional count", {1.5, 5, 1, 2}, {{0, 0}, {0, 0}}},
        {"NaN count", {NAN, 5, 1, 2}, {{0, 0}, {0, 0}}},
        {"huge count", {1e300, 5, 1, 2}, {{0, 0}, {0, 0}}},
        {"runs shorter than the table", {0}, {{1, 0}, {0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FilterRecord* record = filter();
        record->setFilterData("", "", "first second ");
        EXPECT_TRUE(record->setUniformValues(row.values));
        EXPECT_EQ(table(*record), row.expected);
    }
}

// After the first array is accepted, one of a different length is refused with a log line, and the
// first values stay.
TEST_F(FilterRecordTest, ValuesOfAnotherLengthAreRefused) {
    FilterRecord* record = filter();
    record->setFilterData("", "", "a ");
    const std::vector<double> first = {2, 1, 2};
    const std::vector<double> longer = {3, 1, 2, 3};
    EXPECT_TRUE(record->setUniformValues(first));
    EXPECT_FALSE(record->setUniformValues(longer));
    EXPECT_TRUE(logged("filter uniform data length error !"));
    EXPECT_EQ(record->uniformValues(), first);
}

// With a at (1,2) and b at (4,1), only two values fit a and only one fits b. Index 2 and -1 are
// out of range, so the result is {2,8,9,1,3}.
TEST_F(FilterRecordTest, OneUniformIsReplacedOnlyWithItsOwnCount) {
    FilterRecord* record = filter();
    record->setFilterData("", "", "a b ");
    record->setUniformValues(std::vector<double>{2, 0.5, 0.25, 1, 7});
    const std::vector<double> pair = {8, 9};
    const std::vector<double> one = {3};
    EXPECT_TRUE(record->setUniform(0, pair));
    EXPECT_FALSE(record->setUniform(0, one));
    EXPECT_FALSE(record->setUniform(2, one));
    EXPECT_FALSE(record->setUniform(-1, one));
    EXPECT_TRUE(record->setUniform(1, one));
    EXPECT_EQ(record->uniformValues(), (std::vector<double>{2, 8, 9, 1, 3}));
}

// A nonzero fourth value sets the flag, and all zeros clear it again.
TEST_F(FilterRecordTest, PaddingFlag) {
    FilterRecord* record = filter();
    EXPECT_FALSE(record->hasPadding());
    record->setPadding(0, 0, 0, 2);
    EXPECT_TRUE(record->hasPadding());
    record->setPadding(0, 0, 0, 0);
    EXPECT_FALSE(record->hasPadding());
}

}  // namespace
}  // namespace tavix
