// The records and list readers built from the pavilion's replies: what a server sends short, null
// or of the wrong type reads as empty, never past the end.

#include <gtest/gtest.h>

#include "oskit/foundation/Value.h"
#include "overlays/resource_pavilion/PavilionEntries.h"
#include "overlays/resource_pavilion/ZygLeftModel.h"
#include "overlays/resource_pavilion/ZztqModel.h"
#include "tests/support/ValuePrinter.h"

namespace {

using oskit::Value;

// Each row gives an entry and the integers and price read from it. In "texts", "8" reads as 8, "0"
// as 0 and "6.00" as 6 through priceValue, while price keeps the text "6.00". In "null and unknown
// keys", the null id and the missing is_free read as 0 and "extra" is ignored.
TEST(PavilionRecords, ActivityEntryReadsItsIdsAsIntegersAndKeepsTextsAsTheyCame) {
    const struct {
        const char* name;
        Value entry;
        int activityId;
        int isFree;
        double price;
    } cases[] = {
        {"numbers", Value::dictionary({{"activity_id", 7}, {"is_free", 1}, {"price", 6}, {"title", "A"}}), 7, 1, 6},
        {"texts", Value::dictionary({{"activity_id", "8"}, {"is_free", "0"}, {"price", "6.00"}}), 8, 0, 6},
        {"null and unknown keys", Value::dictionary({{"activity_id", Value::null()}, {"extra", "x"}, {"price", "12.5"}}),
         0, 0, 12.5},
        {"nothing", Value::dictionary({}), 0, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ZygLeftModel model = ZygLeftModel::ZygLeftDict(row.entry);
        EXPECT_EQ(model.activity_id, row.activityId);
        EXPECT_EQ(model.is_free, row.isFree);
        EXPECT_EQ(model.priceValue(), row.price);
        // Both sides index the same entry, so a missing price or title must match what a lookup of
        // a missing key gives.
        EXPECT_EQ(model.price, row.entry["price"]) << "the text is kept as it came";
        EXPECT_EQ(model.title, row.entry["title"]);
    }
}

// listOf reads data["list"] and keeps only dictionary entries, in order: the three entries here,
// one of them a string, give two models with ids 1 and 3.
TEST(PavilionRecords, ActivityListTakesOnlyDictionariesAndIsEmptyForAnythingElse) {
    const Value list = Value::array({Value::dictionary({{"activity_id", 1}, {"logo", "http://127.0.0.1/a.png"}}),
                                     Value("stray"), Value::dictionary({{"activity_id", 3}})});
    const auto models = ZygLeftModel::listOf(Value::dictionary({{"list", list}}));
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].activity_id, 1);
    EXPECT_EQ(models[0].logo, Value("http://127.0.0.1/a.png"));
    EXPECT_EQ(models[1].activity_id, 3);

    // Each of these has no array of dictionaries under "list": an empty array, no key, a text,
    // null and a default Value. Both readers give nothing, even when indexing null or a default
    // Value.
    for (const Value& data : {Value::dictionary({{"list", Value::array({})}}), Value::dictionary({}),
                              Value::dictionary({{"list", "oops"}}), Value::null(), Value()}) {
        SCOPED_TRACE(data.description());
        EXPECT_TRUE(ZygLeftModel::listOf(data).empty());
        EXPECT_FALSE(PavilionEntries::first(data["list"]).has_value()) << "no entry 0: no detail request";
    }
    // first hands back entry 0 when it is a dictionary; a lone non-dictionary entry gives no
    // value.
    EXPECT_EQ(PavilionEntries::first(list)->operator[]("activity_id"), Value(1));
    EXPECT_FALSE(PavilionEntries::first(Value::array({Value("stray")})).has_value());
}

TEST(PavilionRecords, PrivilegeReadsItsFlagsAndEndAndHasMainGoodsOnlyWhenListed) {
    const Value goods = Value::dictionary(
        {{"goodsid", 31}, {"price", "30.00"}, {"goodsname", "Gold"}, {"icon", "i.png"}, {"goodsnum", 5}});
    // Ids are kept as sent ("21" stays text), while the flags and end read as integers from text
    // or number alike; "unknown" is ignored.
    const ZztqModel full = ZztqModel::ZztqDict(Value::dictionary({{"activity_id", "21"},
                                                                  {"end_time", "1800000000"},
                                                                  {"is_buy", "1"},
                                                                  {"is_receive", 0},
                                                                  {"rootlist", Value::array({goods})},
                                                                  {"sublist", Value::array({goods, goods})},
                                                                  {"unknown", 1}}));
    EXPECT_EQ(full.activity_id, Value("21")) << "the id is sent on as received";
    EXPECT_EQ(full.isBuy(), 1);
    EXPECT_EQ(full.isReceive(), 0);
    EXPECT_EQ(full.endTime(), 1800000000);
    ASSERT_TRUE(full.mainGoods().has_value());
    EXPECT_EQ(*full.mainGoods(), goods);
    EXPECT_EQ(full.sublist.count(), 2u);

    // A rootlist that is empty or not an array gives no main goods, yet rootlist still reads as an
    // array. A missing sublist counts 0, and a missing end_time reads as 0.
    for (const Value& rootlist : {Value::array({}), Value("none"), Value::null(), Value()}) {
        SCOPED_TRACE(rootlist.description());
        Value info = Value::dictionary({{"is_buy", 1}});
        info.set("rootlist", rootlist);
        const ZztqModel bare = ZztqModel::ZztqDict(info);
        EXPECT_FALSE(bare.mainGoods().has_value());
        EXPECT_TRUE(bare.rootlist.isArray());
        EXPECT_EQ(bare.sublist.count(), 0u);
        EXPECT_EQ(bare.endTime(), 0);
    }
}

}  // namespace
