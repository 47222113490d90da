/*
 * Declares the shape of each pavilion success reply and picks one by request path. Every shape
 * function takes a reader over the reply's "data" and checks each member the pavilion reads
 * against its type: texts through `texts`, whole numbers, decimal numbers, nested objects through
 * `object`, and lists through `each`. The path table pairs each request path with the shape of its
 * data. `refusal` looks up that table through ReplyShapes and returns its verdict.
 */
#include "overlays/resource_pavilion/PavilionReplies.h"

#include "oskit/foundation/ValueReader.h"
#include "overlays/gift_pack/ReplyShapes.h"
#include "overlays/resource_pavilion/PavilionPaths.h"

using oskit::ValueReader;
using ReplyShapes::each;
using ReplyShapes::texts;

namespace {

// A goods entry of a grid, a pack's main goods or a reward.
void goods(const ValueReader& entry) {
    // The same checker serves grid cells, a pack's main goods and rewards, so it checks the
    // members that any of them uses.
    texts(entry, {"goodsname", "goodsnum", "icon", "title", "goods_name", "goods_num"});
    entry.wholeNumber("goodsid");
    entry.numberValue("price");
}

void rewards(const ValueReader& data) {
    each(data, "goodslist", goods);
}

void activityEntry(const ValueReader& entry) {
    entry.wholeNumber("activity_id");
    // Here is_free must be a whole number. Inside a privilege's activity_info it is read as a text
    // instead.
    entry.wholeNumber("is_free");
    texts(entry, {"logo", "price", "title"});
}

void activityList(const ValueReader& data) {
    each(data, "list", activityEntry);
}

void activityDetail(const ValueReader& data) {
    data.wholeNumber("activity_id");
    data.wholeNumber("end_time");
    data.wholeNumber("is_buy");
    data.wholeNumber("is_receive");
    // In a resource detail, turntable_num is read as a text. On a wheel it must be a whole number.
    texts(data, {"activity_intro", "turntable_num"});
    each(data, "rootlist", goods);
    each(data, "sublist", goods);
}

void prize(const ValueReader& entry) {
    texts(entry, {"goods_name", "icon"});
    entry.numberValue("probability");
}

void winner(const ValueReader& entry) {
    entry.text("title");
}

void wheel(const ValueReader& data) {
    data.wholeNumber("activity_id");
    data.wholeNumber("turntable_num");
    each(data, "prop_list", prize);
    each(data, "win_list", winner);
}

void superWheel(const ValueReader& data) {
    // A super wheel must also pass every check of a welfare wheel.
    wheel(data);
    data.wholeNumber("current_target_num");
    data.wholeNumber("total_played_num");
}

void privilege(const ValueReader& entry) {
    texts(entry, {"activity_id", "logo", "price", "title"});
    // The nested activity_info gets its own set of checks, and its lists of goods are checked the
    // same way as in a resource detail.
    const ValueReader info = entry.object("activity_info");
    texts(info, {"activity_id", "activity_intro", "count_down_minute", "count_down_start", "is_free", "logo",
                 "price", "title", "turntable_num"});
    info.wholeNumber("end_time");
    info.wholeNumber("is_buy");
    info.wholeNumber("is_receive");
    each(info, "rootlist", goods);
    each(info, "sublist", goods);
}

void privilegeList(const ValueReader& data) {
    each(data, "list", privilege);
}

// The five claim and draw replies all share the rewards shape, a single "goodslist" of goods.
const ReplyShapes::Shape kReplies[] = {
    {PavilionPath::kSourceActList, activityList},     {PavilionPath::kSourceActInfo, activityDetail},
    {PavilionPath::kReceiveSourceGift, rewards},      {PavilionPath::kWelfareTurntableActInfo, wheel},
    {PavilionPath::kWelfareTurntablePlay, rewards},   {PavilionPath::kSuperTurntableActInfo, superWheel},
    {PavilionPath::kSuperTurntablePlay, rewards},     {PavilionPath::kReveiveSuperCumulativeReward, rewards},
    {PavilionPath::kPrivilegeActList, privilegeList}, {PavilionPath::kReceivePrivilegeGift, rewards},
};

}  // namespace

namespace PavilionReplies {

std::string refusal(const std::string& path, const oskit::Value& data) {
    // Delegates the table lookup and the verdict to ReplyShapes with this table.
    return ReplyShapes::refusal(kReplies, path, data);
}

}  // namespace PavilionReplies
