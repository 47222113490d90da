#include "platform_sdk/usercenter/DVSuOrderModel.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include <algorithm>

using oskit::Value;

namespace {

// No row shows more than three tags, so a longer list is not kept.
constexpr std::size_t kTagsKept = 3;

}  // namespace

DVSuOrderModel DVSuOrderModel::fromValue(const Value& dictionary) {
    DVSuOrderModel model;
    model.gid = dictionary["id"];
    model.pic1 = dvValueText(dictionary["pic1"]);
    model.welfare = dvValueText(dictionary["welfare"]);
    model.booking = dvValueText(dictionary["booking"]);
    model.box_discount = dvValueText(dictionary["box_discount"]);
    model.downloadnum = dvValueText(dictionary["downloadnum"]);
    model.gamesize = dvValueText(dictionary["gamesize"]);
    model.gamename = dvValueText(dictionary["gamename"]);
    const Value& tags = dictionary["fuli"];
    if (tags.isArray()) {
        for (std::size_t i = 0; i < std::min(tags.count(), kTagsKept); ++i) {
            model.fuli.push_back(dvValueText(tags.at(i)));
        }
    }
    return model;
}
