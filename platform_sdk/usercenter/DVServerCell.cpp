/*
 * A table cell for one server opening. The constructor builds a bullet, name and time labels and a
 * rounded status badge. setDic fills them from a reply dictionary and colours the badge by the
 * "status" flag, and layoutSubviews places the parts in columns sized to the row's width.
 */
#include "platform_sdk/usercenter/DVServerCell.h"
#include "platform_sdk/usercenter/DVValueText.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;
using oskit::Value;

namespace {
}  // namespace

Color DVServerCell::openColour() {
    return Color::gray(0.78);
}

DVServerCell::DVServerCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    // The bullet in the accent colour.
    m_pointIcon = std::make_shared<ImageView>(UIImageDVColor::imageWithColor(UIColorDVHex::colorWithHexString(kAccent)));
    // A radius of half the 8-point side makes the bullet round.
    m_pointIcon->setCornerRadius(4);
    m_pointIcon->setClipsToBounds(true);
    m_serverL = std::make_shared<Label>();
    m_serverL->setFont(Font::system(15));
    m_serverL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_timeL = std::make_shared<Label>();
    m_timeL->setFont(Font::system(14));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_statusL = std::make_shared<Label>();
    m_statusL->setFont(Font::system(12));
    m_statusL->setTextColor(Color::white());
    m_statusL->setTextAlignment(TextAlignment::Center);
    // A radius of half the 22-point height gives the badge round ends.
    m_statusL->setCornerRadius(11);
    m_statusL->setClipsToBounds(true);
    for (const auto& part : std::initializer_list<ViewPtr>{m_pointIcon, m_serverL, m_timeL, m_statusL}) {
        contentView().addSubview(part);
    }
}

void DVServerCell::setDic(const Value& dic) {
    m_dic = dic;
    m_serverL->setText(dvValueText(dic["servername"]));
    // The day and the hour are joined by one space.
    m_timeL->setText(dvValueText(dic["day"]) + " " + dvValueText(dic["hour"]));
    // The flag picks both the badge text and its colour: grey for open, the accent colour for not
    // yet open.
    const bool open = dic["status"].boolValue();
    m_statusL->setText(open ? kOpenText : kComingText);
    m_statusL->setBackgroundColor(open ? openColour() : UIColorDVHex::colorWithHexString(kAccent));
}

void DVServerCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    m_pointIcon->setFrame(Rect(16, (size.height - 8) / 2, 8, 8));
    // Columns in proportion to the width: on a 375-point row the name takes 127.5 points from x
    // 32, and the time starts at 159.5.
    m_serverL->setFrame(Rect(32, 0, size.width * 0.34, size.height));
    m_timeL->setFrame(Rect(32 + size.width * 0.34, 0, size.width * 0.4, size.height));
    // The badge is 60 × 22 points, 16 from the right edge and centred vertically.
    m_statusL->setFrame(Rect(size.width - 76, (size.height - 22) / 2, 60, 22));
}
