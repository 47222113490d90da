/*
 * Builds one row of the two-column VIP table. The constructor adds two centred labels that are
 * found again by tag. setDic fills them from the row's "item1" and "item2", and setIsFirst gives
 * them either the header look or the plain look. layoutSubviews splits the row's width between
 * them. The constructor calls setIsFirst(false), so a new cell starts plain, and a reused cell
 * keeps whichever look it was last given until it is set again.
 */
#include "platform_sdk/usercenter/DVWelfareVipCell.h"

#include "oskit/ui/Label.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVValueText.h"

using namespace oskit::ui;
using oskit::Value;

DVWelfareVipCell::DVWelfareVipCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    for (int tag : {kLevelTag, kRechargeTag}) {
        auto label = std::make_shared<Label>();
        label->setTag(tag);
        label->setTextAlignment(TextAlignment::Center);
        contentView().addSubview(label);
    }
    setIsFirst(false);
}

Label& DVWelfareVipCell::label(int tag) {
    // Nothing keeps pointers to the two labels; each call looks one up by tag, and only the two
    // tags added in the constructor are meant to be passed.
    return dynamic_cast<Label&>(*contentView().viewWithTag(tag));
}

void DVWelfareVipCell::setDic(const Value& dic) {
    m_dic = dic;
    label(kLevelTag).setText(dvValueText(dic["item1"]));
    label(kRechargeTag).setText(dvValueText(dic["item2"]));
}

void DVWelfareVipCell::setIsFirst(bool isFirst) {
    m_isFirst = isFirst;
    for (int tag : {kLevelTag, kRechargeTag}) {
        Label& l = label(tag);
        l.setBackgroundColor(UIColorDVHex::colorWithHexString(isFirst ? "#E2EAFD" : "#F2F3F1"));
        l.setTextColor(UIColorDVHex::colorWithHexString(isFirst ? "#4816CA" : "#666666"));
        l.setFont(isFirst ? Font::boldSystem(16) : Font::system(16));
    }
}

void DVWelfareVipCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // A white hairline between the two columns and under each row.
    const double half = (size.width - 1) / 2;
    label(kLevelTag).setFrame(Rect(0, 0, half, size.height - 1));
    label(kRechargeTag).setFrame(Rect(half + 1, 0, size.width - half - 1, size.height - 1));
}
