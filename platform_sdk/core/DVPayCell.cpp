/*
 * Builds and lays out a pay-way row. The constructor creates and styles the icon, name, balance
 * label, selection mark and hairline once. setDic picks the name, icon and balance visibility from
 * a row dictionary, and setSelected repaints the mark. layoutSubviews then places every subview
 * from the content bounds.
 */
#include "platform_sdk/core/DVPayCell.h"

#include "platform_sdk/core/DVPayStyle.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {
// The side of the round selection mark; half of it is the corner radius that makes it a circle.
constexpr double kMarkSize = 20;
}  // namespace

DVPayCell::DVPayCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)),
      m_line(std::make_shared<View>()),
      m_moneyL(std::make_shared<Label>()),
      m_iconView(std::make_shared<ImageView>()),
      m_nameL(std::make_shared<Label>()),
      m_statusBtn(std::make_shared<Button>()) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Color::white());
    m_line->setBackgroundColor(UIColorDVHex::colorWithHexString("#EEEEEE"));
    m_nameL->setFont(Font::system(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_moneyL->setFont(Font::system(13));
    m_moneyL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    // The mark: a grey ring, filled in the SDK's purple when selected.
    m_statusBtn->setUserInteractionEnabled(false);
    m_statusBtn->setCornerRadius(kMarkSize / 2);
    m_statusBtn->setBorder(1.5, UIColorDVHex::colorWithHexString("#C8C8C8"));
    // Subviews are added in this order, so the hairline is drawn above the others where they
    // overlap.
    for (const auto& view :
         std::initializer_list<ViewPtr>{m_iconView, m_nameL, m_moneyL, m_statusBtn, m_line}) {
        contentView().addSubview(view);
    }
}

const char* DVPayCell::iconName(std::int64_t style) {
    switch (style) {
        case DVPayStyle::kCoins:
            return "dvx_pay_ptbIcon.png";
        case DVPayStyle::kVouchers:
            return "dvx_pay_djqIcon.png";
        case DVPayStyle::kProviderApp:
        case DVPayStyle::kProviderAppOther:
            return "dvx_pay_alipayIcon.png";
        case DVPayStyle::kWebPage:
        case DVPayStyle::kWebPageOther:
            return "dvx_pay_wxIcon.png";
        case DVPayStyle::kStarCoins:
            return "dv_tabbar_xin.png";
        default:
            // An unknown style gives the empty name, which setDic turns into no image instead of
            // loading a file.
            return "";
    }
}

bool DVPayCell::showsBalance(std::int64_t style) {
    return style == DVPayStyle::kCoins || style == DVPayStyle::kVouchers || style == DVPayStyle::kStarCoins;
}

void DVPayCell::setDic(const oskit::Value& dic) {
    m_dic = dic;
    // An absent name clears the label instead of showing the description of an absent value.
    m_nameL->setText(dic["b"].isAbsent() ? "" : dic["b"].description());
    const std::int64_t style = dic["z"].integerValue();
    m_moneyL->setHidden(!showsBalance(style));
    const std::string icon = iconName(style);
    m_iconView->setImage(icon.empty() ? nullptr : UIImageDVColor::sdkImageNamed(icon));
    setNeedsLayout();
}

void DVPayCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    m_statusBtn->setSelected(selected);
    m_statusBtn->setBackgroundColor(selected ? UIColorDVHex::colorWithHexString("#6137E7") : Color::white());
    // When selected, the mark has the purple fill and no border; when not, it goes back to white
    // with the grey 1.5 ring set by the constructor.
    m_statusBtn->setBorder(selected ? 0 : 1.5, UIColorDVHex::colorWithHexString("#C8C8C8"));
}

void DVPayCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect bounds = contentView().bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    m_iconView->setFrame(Rect(15, (height - 30) / 2, 30, 30));
    // The name is as wide as its text but at most half the row, so a 320-wide row caps it at 160.
    const double nameWidth = std::min(m_nameL->sizeThatFits({}).width, width / 2);
    m_nameL->setFrame(Rect(55, 0, nameWidth, height));
    // The balance starts 4 points after the name and stops 50 points before the right edge, with
    // the width clamped at zero. For a 320 row with a 160 name, x is 219 and the width is 51.
    const double moneyX = 55 + nameWidth + 4;
    m_moneyL->setFrame(Rect(moneyX, 0, std::max(0.0, width - 50 - moneyX), height));
    // The mark sits 15 points from the right edge, centred vertically: in a 320-by-50 row it lands
    // at x 285, y 15.
    m_statusBtn->setFrame(Rect(width - 15 - kMarkSize, (height - kMarkSize) / 2, kMarkSize, kMarkSize));
    // The half-point hairline runs along the bottom from an inset of 15 to the right edge.
    m_line->setFrame(Rect(15, height - 0.5, width - 15, 0.5));
}
