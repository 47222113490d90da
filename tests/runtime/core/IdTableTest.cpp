#include "runtime/core/IdTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavix {
namespace {

// Objects are aligned, so their addresses have the lowest bit clear.
struct Object {
    alignas(8) int value = 0;
};

class IdTableFull : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < IdTable::kInitialCapacity; ++i) {
            ASSERT_EQ(table.add(&objects[i]), static_cast<int>(i + 1));
        }
        ASSERT_EQ(table.capacity(), 4096u);
    }

    std::vector<Object> objects = std::vector<Object>(IdTable::kInitialCapacity + 8);
    IdTable table;
};

TEST_F(IdTableFull, ReusesOldestFreeIdWhenFullAndMoreThan100Free) {
    // Removed out of order: the oldest removal, not the lowest id, comes back first.
    for (int id = 500; id > 399; --id) {
        table.remove(id);
    }
    Object extra;
    EXPECT_EQ(table.add(&extra), 500);
    EXPECT_EQ(table.get(500), &extra);
    EXPECT_EQ(table.capacity(), 4096u);
    EXPECT_EQ(table.live(), 4096u - 100u);

    // Two more removals: again more than 100 free, and the next oldest comes back.
    table.remove(4000);
    table.remove(4001);
    EXPECT_EQ(table.add(&extra), 499);
    EXPECT_EQ(table.add(&extra), 498);
    EXPECT_EQ(table.capacity(), 4096u);
}

TEST_F(IdTableFull, GrowsInsteadOfReusingWhenOnly100Free) {
    for (int id = 1; id <= 100; ++id) {
        table.remove(id);
    }
    Object extra;
    EXPECT_EQ(table.add(&extra), 4097);
    EXPECT_EQ(table.capacity(), 8192u);
    EXPECT_EQ(table.get(4097), &extra);
    // Earlier objects survive the copy into the larger array.
    EXPECT_EQ(table.get(4096), &objects[4095]);
    EXPECT_EQ(table.get(1), nullptr);
}

TEST_F(IdTableFull, RemoveOfUnknownOrFreedIdChangesNothing) {
    table.remove(7);
    size_t live = table.live();
    for (int id : {0, -1, -4096, 7, 4097, 100000}) {
        table.remove(id);
        EXPECT_EQ(table.live(), live) << "id " << id;
    }
    // A double remove must neither count twice nor link the slot twice: with 101 distinct
    // removals the table reuses one id, and then only 100 are free, so it grows.
    for (int id = 8; id <= 107; ++id) {
        table.remove(id);
        table.remove(id);
    }
    Object extra;
    std::vector<int> reused;
    for (int i = 0; i < 2; ++i) {
        reused.push_back(table.add(&extra));
    }
    EXPECT_EQ(reused, (std::vector<int>{7, 4097}));
    EXPECT_EQ(table.capacity(), 8192u);
}

TEST(IdTable, LookupIsValidOnlyForLiveIds) {
    IdTable table;
    Object a, b;
    EXPECT_EQ(table.get(1), nullptr);
    int idA = table.add(&a);
    int idB = table.add(&b);
    EXPECT_EQ(table.capacity(), 4096u);
    EXPECT_EQ(table.get(idA), &a);
    EXPECT_EQ(table.get(idB), &b);
    table.remove(idA);
    EXPECT_EQ(table.get(idA), nullptr);
    EXPECT_EQ(table.get(idB), &b);
    EXPECT_EQ(table.get(0), nullptr);
    EXPECT_EQ(table.get(-1), nullptr);
    EXPECT_EQ(table.get(3), nullptr);
    // Below the full mark a freed id is not handed out again.
    EXPECT_EQ(table.add(&a), 3);
}

}  // namespace
}  // namespace tavix
