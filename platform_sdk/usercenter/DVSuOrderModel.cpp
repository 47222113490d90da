/*
 * Turns one row of a booking list reply into a DVSuOrderModel. Any missing text key reads as an
 * empty string, and the welfare tags are kept as text.
 */
#include "platform_sdk/usercenter/DVSuOrderModel.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include <algorithm>

using oskit::Value;
using oskit::ValueArray;

namespace {

// No row shows more than three tags, so a longer list is not kept.
constexpr std::size_t kTagsKept = 3;

}  // namespace

DVSuOrderModel DVSuOrderModel::fromValue(const oskit::ValueReader& dictionary) {
    DVSuOrderModel model;
    // The id is kept as a Value through textValue rather than forced to a string.
    model.gid = dictionary.textValue("id");
    model.pic1 = dictionary.text("pic1").value_or("");
    model.welfare = dictionary.text("welfare").value_or("");
    model.booking = dictionary.text("booking").value_or("");
    model.box_discount = dictionary.text("box_discount").value_or("");
    model.downloadnum = dictionary.text("downloadnum").value_or("");
    model.gamesize = dictionary.text("gamesize").value_or("");
    model.gamename = dictionary.text("gamename").value_or("");
    const ValueArray tags = dictionary.array("fuli").value_or(ValueArray());
    // Every entry is checked, but only the first three are kept. With five entries, entries 0-2
    // are stored, and entries 3 and 4 are still refused if they are neither string nor number.
    // Numbers are kept as their description text.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (!tags[i].isString() && !tags[i].isNumber()) {
            dictionary.refuse("a booking's fuli[" + std::to_string(i) + "] is " + oskit::typeNameOf(tags[i]) +
                              ", not a text");
        } else if (i < kTagsKept) {
            model.fuli.push_back(tags[i].description());
        }
    }
    return model;
}
