/*
 * Reads one activity_info dictionary into a ZztqModel, copying each known key as its raw Value.
 * Only the two goods lists are normalised, so readers can iterate them without checking their
 * type.
 */
#include "overlays/resource_pavilion/ZztqModel.h"

#include "overlays/resource_pavilion/PavilionEntries.h"

using oskit::Value;

namespace {

// A list member that came as anything but an array reads as an empty list.
Value listMember(const Value& value) {
    return value.isArray() ? value : Value(oskit::ValueArray());
}

}  // namespace

// Every field is assigned straight from the subscript, so a missing key gives whatever Value that
// subscript yields. rootlist and sublist alone are forced into arrays.
ZztqModel ZztqModel::ZztqDict(const Value& activityInfo) {
    ZztqModel model;
    model.activity_id = activityInfo["activity_id"];
    model.activity_intro = activityInfo["activity_intro"];
    model.count_down_minute = activityInfo["count_down_minute"];
    model.count_down_start = activityInfo["count_down_start"];
    model.end_time = activityInfo["end_time"];
    model.is_buy = activityInfo["is_buy"];
    model.is_free = activityInfo["is_free"];
    model.is_receive = activityInfo["is_receive"];
    model.rootlist = listMember(activityInfo["rootlist"]);
    model.sublist = listMember(activityInfo["sublist"]);
    model.logo = activityInfo["logo"];
    model.price = activityInfo["price"];
    model.title = activityInfo["title"];
    model.turntable_num = activityInfo["turntable_num"];
    return model;
}

// An empty or non-array rootlist becomes an empty array in ZztqDict, and then yields nullopt here.
std::optional<Value> ZztqModel::mainGoods() const {
    return PavilionEntries::first(rootlist);
}
