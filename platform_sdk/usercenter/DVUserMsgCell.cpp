/*
 * Creates the message cell's subviews once in the constructor. setModel fills their texts and the
 * unread dot from a model, and layoutSubviews places them by hand from the content view's size.
 */
#include "platform_sdk/usercenter/DVUserMsgCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {
// Fixed sizes in points: the side inset, the icon square, the dot diameter and the width of the
// time column.
constexpr double kUserMsgCellInset = 15;
constexpr double kIcon = 44;
constexpr double kDot = 8;
constexpr double kTimeWidth = 120;
}  // namespace

DVUserMsgCell::DVUserMsgCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    contentView().setBackgroundColor(Color::white());
    m_iconView = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_su_btn_msg.png"));
    m_iconView->setContentMode(ContentMode::ScaleAspectFit);
    m_nameL = std::make_shared<Label>();
    m_nameL->setFont(Font::boldSystem(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_timeL = std::make_shared<Label>();
    m_timeL->setFont(Font::system(11));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    m_timeL->setTextAlignment(TextAlignment::Right);
    m_showL = std::make_shared<Label>();
    m_showL->setFont(Font::system(13));
    m_showL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_showL->setNumberOfLines(2);
    m_pointView = std::make_shared<View>();
    m_pointView->setBackgroundColor(UIColorDVHex::colorWithHexString("#FF3B30"));
    // A corner radius of half the diameter makes the dot round.
    m_pointView->setCornerRadius(kDot / 2);
    m_pointView->setAccessibilityIdentifier("msg_unread_dot");
    m_line = std::make_shared<View>();
    m_line->setBackgroundColor(Color::gray(240.0 / 255));
    for (const auto& part : std::initializer_list<ViewPtr>{m_iconView, m_nameL, m_timeL, m_showL, m_pointView, m_line}) {
        contentView().addSubview(part);
    }
}

void DVUserMsgCell::setModel(const DVUserMsgModel& model) {
    m_model = model;
    m_nameL->setText(model.title);
    m_timeL->setText(model.addtime);
    m_showL->setText(model.content);
    // Set on every model, so a reused cell shows the dot only when its new message is unread.
    m_pointView->setHidden(model.isRead());
}

void DVUserMsgCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // The icon is centred vertically: an 82-high row gives y 19.
    const double iconY = (size.height - kIcon) / 2;
    m_iconView->setFrame(Rect(kUserMsgCellInset, iconY, kIcon, kIcon));
    // The dot overlaps the icon's top right corner: x 53, y 17 in an 82-high row.
    m_pointView->setFrame(Rect(kUserMsgCellInset + kIcon - kDot / 2 - 2, iconY - 2, kDot, kDot));
    const double textX = kUserMsgCellInset + kIcon + 12;
    // Clamped so that a very narrow cell gets zero widths rather than negative ones.
    const double textWidth = std::max(0.0, size.width - textX - kUserMsgCellInset);
    // The name shares the first line with the right-aligned time. At width 375 the text starts at
    // 71 and is 289 wide, the name is 161 wide, and the time starts at 240.
    m_nameL->setFrame(Rect(textX, 12, std::max(0.0, textWidth - kTimeWidth - 8), 22));
    m_timeL->setFrame(Rect(size.width - kUserMsgCellInset - kTimeWidth, 12, kTimeWidth, 22));
    m_showL->setFrame(Rect(textX, 38, textWidth, 36));
    // A half-point separator runs from the text column to the cell's right edge.
    m_line->setFrame(Rect(textX, size.height - 0.5, textWidth + kUserMsgCellInset, 0.5));
}
