#include "platform_sdk/usercenter/DVSuOrderModel.h"

#include <algorithm>

using oskit::Value;

namespace {

std::string orderModelTextOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

// No row shows more than three tags, so a longer list is not kept.
constexpr std::size_t kTagsKept = 3;

}  // namespace

DVSuOrderModel DVSuOrderModel::fromValue(const Value& dictionary) {
    DVSuOrderModel model;
    model.gid = dictionary["id"];
    model.pic1 = orderModelTextOf(dictionary["pic1"]);
    model.welfare = orderModelTextOf(dictionary["welfare"]);
    model.booking = orderModelTextOf(dictionary["booking"]);
    model.box_discount = orderModelTextOf(dictionary["box_discount"]);
    model.downloadnum = orderModelTextOf(dictionary["downloadnum"]);
    model.gamesize = orderModelTextOf(dictionary["gamesize"]);
    model.gamename = orderModelTextOf(dictionary["gamename"]);
    const Value& tags = dictionary["fuli"];
    if (tags.isArray()) {
        for (std::size_t i = 0; i < std::min(tags.count(), kTagsKept); ++i) {
            model.fuli.push_back(orderModelTextOf(tags.at(i)));
        }
    }
    return model;
}
