/*
 * Checks how the gift records read a parsed reply. Members stored as Value keep their JSON type,
 * so "17" stays text and null stays absent. Integer fields accept numbers or numeric text,
 * truncate fractions and fall back to 0 on anything else. Purchase-limited packs keep a 64-bit end
 * time and their goods array. secondsLeft reads large end times as milliseconds and never goes
 * below zero. Each test parses a JSON literal with json() and compares the record's fields.
 */
#include <gtest/gtest.h>

#include "oskit/foundation/ValueJson.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/PopDialogModel.h"
#include "overlays/gift_pack/PopgiftModel.h"
#include "overlays/gift_pack/WxscAddLinkModel.h"
#include "overlays/gift_pack/WxscModel.h"
#include "overlays/gift_pack/XglbItemModel.h"
#include "overlays/gift_pack/XglbModel.h"
#include "tests/support/ValuePrinter.h"

namespace {

using oskit::Value;

Value json(const char* text) {
    // Calls .value() on the parse result, so every literal here is expected to be valid JSON.
    return oskit::valueFromJson(text).value();
}

TEST(GiftRecords, FieldsKeepTheReplysValuesAndIntegersTakeTheirReading) {
    const GroupModel group = GroupModel::groupModelWithDict(
        json(R"({"goodsid": "17", "goodsnum": 3, "goodsname": null, "price": "9.90", "is_free": "1",
                 "item_goods_pooot": 2.9, "unknown": {"deep": [1]}, "icon": "http://127.0.0.1/a.png"})"));
    EXPECT_EQ(group.goodsid, Value("17"));
    EXPECT_EQ(group.goodsnum, Value(3));
    EXPECT_EQ(group.goodsnum.description(), "3");
    EXPECT_TRUE(group.goodsname.isAbsent()) << "a null leaves the field empty";
    EXPECT_EQ(group.price, Value("9.90"));
    // Text "1" reads as the integer 1.
    EXPECT_EQ(group.is_free, 1);
    // 2.9 becomes 2: the fraction is cut off, not rounded.
    EXPECT_EQ(group.item_goods_pooot, 2);
    EXPECT_EQ(group.icon, Value("http://127.0.0.1/a.png"));

    const struct {
        const char* entry;
        std::int32_t click, id, price;
    } wxsc[] = {{R"({"click": 1, "id": "42", "price": "30"})", 1, 42, 30},
                {R"({"click": "1", "id": 7.5, "price": null})", 1, 7, 0},
                {R"({"click": "x", "id": "", "price": []})", 0, 0, 0},
                {R"({})", 0, 0, 0},
                {R"([1, 2])", 0, 0, 0}};
    for (const auto& c : wxsc) {
        const WxscModel model = WxscModel::WxscDict(json(c.entry));
        EXPECT_EQ(model.click, c.click) << c.entry;
        EXPECT_EQ(model.id, c.id) << c.entry;
        EXPECT_EQ(model.price, c.price) << c.entry;
    }

    const WxscAddLinkModel tier =
        WxscAddLinkModel::WxscAddLinkDict(json(R"({"click": "2", "title": "满100", "val": 100})"));
    EXPECT_EQ(tier.click, 2);
    EXPECT_EQ(tier.title, Value("满100"));
    EXPECT_EQ(tier.val, 100);

    const PopgiftModel gift = PopgiftModel::PopgiftDict(json(R"({"goodsname": "Gem", "goodsnum": "5"})"));
    EXPECT_EQ(gift.goodsname, Value("Gem"));
    EXPECT_EQ(gift.goodsnum, Value("5"));
    const PopDialogModel prize =
        PopDialogModel::PopDialogDict(json(R"({"goods_name": "Gem", "goods_num": 2})"));
    EXPECT_EQ(prize.goods_name, Value("Gem"));
    EXPECT_EQ(prize.goods_num.description(), "2");
    const XglbItemModel item = XglbItemModel::XglbItemDict(json(R"({"goodsname": "Key", "goodsnum": 1})"));
    EXPECT_EQ(item.goodsname, Value("Key"));
    EXPECT_EQ(item.goodsnum, Value(1));
}

TEST(GiftRecords, APurchaseLimitedPackKeepsItsGoodsAndItsWholeEndTime) {
    const XglbModel pack = XglbModel::XglbWithDict(
        json(R"({"activity_id": "12", "endtime": 4102444800123, "price": 12.5, "root_goods_id": "300",
                 "goods_list": [{"goodsname": "A"}, {"goodsname": "B"}]})"));
    EXPECT_EQ(pack.activity_id, 12);
    // 4102444800123 exceeds 32 bits and is kept whole.
    EXPECT_EQ(pack.endtime, 4102444800123LL);
    EXPECT_EQ(pack.price, Value(12.5));
    ASSERT_EQ(pack.goods_list.count(), 2u);
    EXPECT_EQ(pack.goods_list.array()[1]["goodsname"], Value("B"));
    // A goods_list that is text or null leaves the field absent rather than holding a non-array.
    EXPECT_TRUE(XglbModel::XglbWithDict(json(R"({"goods_list": "none"})")).goods_list.isAbsent());
    EXPECT_TRUE(XglbModel::XglbWithDict(json(R"({"goods_list": null})")).goods_list.isAbsent());
}

TEST(GiftRecords, TimeLeftCountsSecondsOrMillisecondsToTheEndAndNeverGoesBelowZero) {
    // `now` is a fixed time in seconds, so every expected value is simple arithmetic.
    const std::int64_t now = 1'700'000'000;
    const struct {
        const char* endtime;
        std::int64_t left;
    } cases[] = {
        {"1700003600", 3600},                  // seconds
        {"\"1700003600\"", 3600},              // seconds as text
        {"1700003600999", 3600},               // milliseconds
        {"100000000000", 100000000000 - now},  // 10^11 itself is still seconds
        {"1699999999", 0},                     // ended
        {"1700000000", 0},
        {"0", 0},
        {"null", 0},
        {"-9223372036854775808", 0},
        {"9223372036854775807", 9223372036854775807 / 1000 - now},
    };
    for (const auto& c : cases) {
        // The end time is spliced in as raw JSON, so one table covers numbers, quoted text and
        // null.
        const std::string entry = std::string(R"({"endtime": )") + c.endtime + "}";
        EXPECT_EQ(XglbModel::XglbWithDict(json(entry.c_str())).secondsLeft(now), c.left) << c.endtime;
    }
}

}  // namespace
