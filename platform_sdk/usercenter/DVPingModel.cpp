#include "platform_sdk/usercenter/DVPingModel.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include "oskit/ui/Screen.h"
#include "platform_sdk/core/URLEncode.h"

using oskit::Value;

namespace {

// Numbers come as numbers or as their text.
std::int64_t numberOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.integerValue() : 0;
}

}  // namespace

std::shared_ptr<DVPingModel> DVPingModel::fromValue(const Value& dic) {
    auto model = std::make_shared<DVPingModel>();
    model->full_name = dvValueText(dic["full_name"]);
    model->content = dvValueText(dic["content"]);
    model->createtime = dvValueText(dic["createtime"]);
    model->plpic = dvValueText(dic["plpic"]);
    model->avatar = dvValueText(dic["avatar"]);
    model->number_reply = numberOf(dic["number_reply"]);
    model->good = numberOf(dic["good"]);
    model->isgood = numberOf(dic["isgood"]);
    model->level = numberOf(dic["level"]);
    model->goldcoin = dvValueText(dic["goldcoin"]);
    model->Id = numberOf(dic["id"]);
    model->vippic = dvValueText(dic["vippic"]);
    model->paypic = dic["paypic"].isDictionary() ? dic["paypic"] : Value::dictionary({});
    return model;
}

double DVPingModel::headH() {
    if (m_headH == 0) {
        const double width = oskit::ui::Screen::main().size().width - 32;
        m_headH = URLEncode::getHeightWithText(content, width, 13) + kHeadFixedHeight;
    }
    return m_headH;
}

bool DVPingModel::hasPayPic() const {
    return paypic.isDictionary() && !paypic.dictionary().empty();
}

std::string DVPingModel::payPicURL() const {
    return hasPayPic() ? dvValueText(paypic["pic"]) : std::string();
}
