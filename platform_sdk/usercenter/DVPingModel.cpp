/*
 * Turns one comment row into a DVPingModel and answers the questions asked of its title badge and
 * head height. Text and number fields fall back to empty or 0. The badge is kept only as a
 * dictionary, so hasPayPic and payPicURL need to check just that.
 */
#include "platform_sdk/usercenter/DVPingModel.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include "oskit/ui/Screen.h"
#include "platform_sdk/core/URLEncode.h"

using oskit::Value;

std::shared_ptr<DVPingModel> DVPingModel::fromValue(const oskit::ValueReader& dic) {
    auto model = std::make_shared<DVPingModel>();
    model->full_name = dic.text("full_name").value_or("");
    model->content = dic.text("content").value_or("");
    model->createtime = dic.text("createtime").value_or("");
    model->plpic = dic.text("plpic").value_or("");
    model->avatar = dic.text("avatar").value_or("");
    // Numbers come as numbers or as their text.
    model->number_reply = dic.wholeNumber("number_reply").value_or(0);
    model->good = dic.wholeNumber("good").value_or(0);
    model->isgood = dic.wholeNumber("isgood").value_or(0);
    model->level = dic.wholeNumber("level").value_or(0);
    model->goldcoin = dic.text("goldcoin").value_or("");
    model->Id = dic.wholeNumber("id").value_or(0);
    model->vippic = dic.text("vippic").value_or("");
    // The server writes an empty badge as an empty list; only its entries are counted, so that is
    // no badge, as an empty dictionary is.
    model->paypic = Value::dictionary({});
    // An empty list is skipped and leaves the empty dictionary. Any other value is stored only
    // when it reads as a dictionary, so a string or number there also means no badge.
    const Value& badge = dic.value()["paypic"];
    if (!(badge.isArray() && badge.array().empty())) {
        const oskit::ValueReader paypic = dic.object("paypic");
        paypic.text("pic");
        if (paypic.value().isDictionary()) {
            model->paypic = paypic.value();
        }
    }
    return model;
}

double DVPingModel::headH() {
    // Zero means not yet computed. Since the fixed part is 147.5, a computed height is never 0, so
    // the value is worked out once unless setHeadH(0) resets it.
    if (m_headH == 0) {
        // On a screen 375 wide, the text is measured at 343 in 13 points, and the head is that
        // height + 147.5.
        const double width = oskit::ui::Screen::main().size().width - 32;
        m_headH = URLEncode::getHeightWithText(content, width, 13) + kHeadFixedHeight;
    }
    return m_headH;
}

bool DVPingModel::hasPayPic() const {
    return paypic.isDictionary() && !paypic.dictionary().empty();
}

std::string DVPingModel::payPicURL() const {
    // With no badge this returns an empty string rather than reading "pic".
    return hasPayPic() ? dvValueText(paypic["pic"]) : std::string();
}
