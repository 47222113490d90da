#include "platform_sdk/usercenter/DVSuOrderModel.h"

#include <algorithm>

using oskit::Value;

namespace {

std::string textOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

// No row shows more than three tags, so a longer list is not kept.
constexpr std::size_t kTagsKept = 3;

}  // namespace

DVSuOrderModel DVSuOrderModel::fromValue(const Value& dictionary) {
    DVSuOrderModel model;
    model.gid = dictionary["id"];
    model.pic1 = textOf(dictionary["pic1"]);
    model.welfare = textOf(dictionary["welfare"]);
    model.booking = textOf(dictionary["booking"]);
    model.box_discount = textOf(dictionary["box_discount"]);
    model.downloadnum = textOf(dictionary["downloadnum"]);
    model.gamesize = textOf(dictionary["gamesize"]);
    model.gamename = textOf(dictionary["gamename"]);
    const Value& tags = dictionary["fuli"];
    if (tags.isArray()) {
        for (std::size_t i = 0; i < std::min(tags.count(), kTagsKept); ++i) {
            model.fuli.push_back(textOf(tags.at(i)));
        }
    }
    return model;
}
