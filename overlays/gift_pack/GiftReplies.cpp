/*
 * Describes, for each operator path the gift shops read, which members of a success reply's "data"
 * they read and as what type, and hands that table to ReplyShapes::refusal to say why a reply is
 * refused. Each reader function names members on a ValueReader (text, wholeNumber, numberValue)
 * and walks lists of dictionaries through each(), which applies a per-entry reader. Readers nest:
 * pack builds on shownGoods, and packTab applies pack to both of its lists. Paths left out of
 * kReplies, such as the two add-click paths, have nothing read and so refuse nothing.
 */
#include "overlays/gift_pack/GiftReplies.h"

#include "oskit/foundation/ValueReader.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/ReplyShapes.h"

using oskit::ValueReader;
using ReplyShapes::each;
using ReplyShapes::texts;

namespace {

// A goods entry shown in a grid or a reward pop-up.
void shownGoods(const ValueReader& goods) {
    goods.text("icon");
    goods.text("goodsname");
    goods.text("goodsnum");
}

// A pack or an item of a pack: its ids and states are taken as integers, its price as a decimal.
void pack(const ValueReader& goods) {
    // Every pack also carries the shown-goods members, so a pack with a non-text icon is refused
    // like a pop-up entry.
    shownGoods(goods);
    goods.wholeNumber("goodsid");
    goods.wholeNumber("parentid");
    goods.wholeNumber("isbuy");
    goods.wholeNumber("isreceive");
    // A decimal: both 12.5 and "12.50" pass here, unlike the ids above, which must read as
    // integers.
    goods.numberValue("price");
    goods.text("title");
}

// The time-limited and sponsorship tabs.
void packTab(const ValueReader& data) {
    data.text("headtitle");
    data.text("intro");
    data.wholeNumber("hasgift");
    // Read as text here, while the purchase-limited entries below take "activity_id" as a whole
    // number.
    data.text("activityid");
    // Both lists are checked with the same pack shape, so an item of "sublist" is held to the same
    // types as a root pack.
    each(data, "rootlist", pack);
    each(data, "sublist", pack);
}

void purchaseLimitedPack(const ValueReader& entry) {
    entry.wholeNumber("activity_id");
    entry.wholeNumber("root_goods_id");
    entry.numberValue("price");
    entry.wholeNumber("endtime");
    entry.text("headtitle");
    each(entry, "goods_list", shownGoods);
}

void purchaseLimitedTab(const ValueReader& data) {
    data.text("name");
    data.text("intro");
    data.wholeNumber("is_receive");
    each(data, "activity_list", purchaseLimitedPack);
}

void claim(const ValueReader& data) {
    each(data, "goodslist", shownGoods);
}

void rechargeItem(const ValueReader& item) {
    item.wholeNumber("id");
    item.wholeNumber("click");
    // Unlike a pack's price, a recharge item's price must be a whole number; "6.5" is refused
    // here.
    item.wholeNumber("price");
}

void rechargeTab(const ValueReader& data) {
    data.text("activity_id");
    data.wholeNumber("hasgift");
    data.text("intro");
    data.wholeNumber("click_num");
    each(data, "show", rechargeItem);
}

void tapResult(const ValueReader& data) {
    data.text("display_goods_num");
}

void tier(const ValueReader& entry) {
    entry.text("title");
    entry.wholeNumber("val");
    entry.wholeNumber("click");
    // The tier's id and count are read as text, so a numeric id passes too.
    entry.text("id");
    entry.text("num");
}

void onlineTiers(const ValueReader& data) {
    each(data, "online_time", tier);
}

void rechargeTiers(const ValueReader& data) {
    data.wholeNumber("sum_amount");
    each(data, "cumulative_amount", tier);
}

// The created order and the role the server knows; the amount is judged as money by the payer.
void order(const ValueReader& data) {
    // Every order member but the amount is read as text, which a number also satisfies.
    for (const char* key :
         {"orderid", "goods_id", "goods_name", "extra", "is_free", "server_id", "server_name", "role_id",
          "role_name", "role_balance", "role_level", "vip_level", "party_name"}) {
        data.text(key);
    }
    data.numberValue("amount");
}

// Path-to-shape table: the time-limited and sponsorship tabs share packTab, and both claim paths
// share claim.
const ReplyShapes::Shape kReplies[] = {
    {GiftPath::kTimeActInfo, packTab},
    {GiftPath::kSponsorActInfo, packTab},
    {GiftPath::kPurchaseLimitActList, purchaseLimitedTab},
    {GiftPath::kReceiveFreeGift, claim},
    {GiftPath::kReceiveGift, claim},
    {GiftPath::kInfinitePayActivity, rechargeTab},
    {GiftPath::kUseInfinitePayClick, tapResult},
    {GiftPath::kInfinitePayOnlineTime, onlineTiers},
    {GiftPath::kInfinitePayCumulativeAmount, rechargeTiers},
    {GiftPath::kOrderGift, order},
};

}  // namespace

namespace GiftReplies {

std::string refusal(const std::string& path, const oskit::Value& data) {
    // The whole table is passed on each call; the path picks its shape.
    return ReplyShapes::refusal(kReplies, path, data);
}

}  // namespace GiftReplies
