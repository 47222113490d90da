/*
 * Builds a coupon row. The constructor makes and styles every subview once and nests them in a
 * rounded background view. setModel copies a coupon into the labels and the button's enabled
 * state, and layoutSubviews places everything from the content view's current size. The button
 * reports the stored copy of the model through the block.
 */
#include "platform_sdk/core/DVCouponsCell.h"

#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;

namespace {
// Scales 0–255 channels to 0–1 with full alpha; 48 gives about 0.188.
Color rgb(int r, int g, int b) {
    return Color(r / 255.0, g / 255.0, b / 255.0, 1);
}
}  // namespace

DVCouponsCell::DVCouponsCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)),
      m_bgView(std::make_shared<View>()),
      m_nameL(std::make_shared<Label>()),
      m_couponsL(std::make_shared<Label>()),
      m_moneyL(std::make_shared<Label>()),
      m_timeL(std::make_shared<Label>()),
      m_btn(std::make_shared<Button>()),
      m_showL(std::make_shared<Label>()) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Color::clear());
    m_bgView->setBackgroundColor(UIColorDVHex::colorWithHexString("#F4F1FE"));
    // Both views get 5-point rounded corners, clipped so their fills follow the rounding.
    for (const auto& view : std::initializer_list<ViewPtr>{m_bgView, m_btn}) {
        view->setCornerRadius(5);
        view->setClipsToBounds(true);
    }
    // Separate fills per state make the button of a coupon that cannot be used grey instead of
    // blue.
    UIButtonFillColor::setBackgroundColor(*m_btn, rgb(48, 146, 246), Normal);
    UIButtonFillColor::setBackgroundColor(*m_btn, rgb(170, 170, 170), Disabled);
    m_btn->setTitle("立即使用");
    m_btn->setTitleColor(Color::white());
    m_btn->setFont(Font::system(13));
    m_btn->addTarget(this, &DVCouponsCell::btnClick, TouchUpInside);
    m_couponsL->setFont(Font::boldSystem(24));
    m_couponsL->setTextColor(UIColorDVHex::colorWithHexString("#6137E7"));
    m_couponsL->setTextAlignment(TextAlignment::Center);
    m_moneyL->setFont(Font::system(12));
    m_moneyL->setTextColor(UIColorDVHex::colorWithHexString("#666666"));
    m_moneyL->setTextAlignment(TextAlignment::Center);
    m_nameL->setFont(Font::boldSystem(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_timeL->setFont(Font::system(11));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    m_showL->setFont(Font::system(11));
    m_showL->setTextColor(UIColorDVHex::colorWithHexString("#6137E7"));
    contentView().addSubview(m_bgView);
    for (const auto& view :
         std::initializer_list<ViewPtr>{m_couponsL, m_moneyL, m_nameL, m_timeL, m_showL, m_btn}) {
        m_bgView->addSubview(view);
    }
}

void DVCouponsCell::setModel(const DVCouponsModel& model) {
    m_model = model;
    // A coupon whose amounts are no money cannot price the order, so it cannot be chosen.
    const bool readable = model.hasAmounts();
    m_btn->setEnabled(model.isUsable() && readable);
    // An absent name shows as empty text rather than as the absent value's description.
    m_nameL->setText(model.coupon_name.isAbsent() ? "" : model.coupon_name.description());
    // Example: coupon_money "5" and pay_money "50" show "5元" and "满50元可用". If either amount fails,
    // the labels show "--" and "金额暂不可用".
    m_couponsL->setText(readable ? model.coupon_money.description() + "元" : "--");
    m_moneyL->setText(readable ? "满" + model.pay_money.description() + "元可用" : "金额暂不可用");
    m_timeL->setText("有效期:" + model.av_time.description());
    m_showL->setText(model.kindText());
    setNeedsLayout();
}

void DVCouponsCell::btnClick(Control&) {
    if (m_couponsBlock) {
        m_couponsBlock(m_model);
    }
}

void DVCouponsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect bounds = contentView().bounds();
    // The background is inset 10 on each side and 8 at top and bottom, so a 375 x 100 content view
    // gives 355 x 84.
    m_bgView->setFrame(Rect(10, 8, bounds.size.width - 20, bounds.size.height - 16));
    const double width = m_bgView->bounds().size.width;
    const double height = m_bgView->bounds().size.height;
    m_couponsL->setFrame(Rect(0, height / 2 - 28, 96, 32));
    m_moneyL->setFrame(Rect(0, height / 2 + 6, 96, 18));
    // The text column starts 10 past the 96-wide amount column. It stops 86 short of the right
    // edge to clear the 70-wide button and its 10 margin. With width 355 it is 163 wide; below a
    // width of 192 it becomes 0 instead of negative.
    const double textX = 106;
    const double textWidth = std::max(0.0, width - textX - 86);
    m_nameL->setFrame(Rect(textX, 12, textWidth, 20));
    m_showL->setFrame(Rect(textX, 36, textWidth, 16));
    m_timeL->setFrame(Rect(textX, height - 28, textWidth, 16));
    // The button sits 10 from the right edge, centred vertically; in a 355 x 84 background it is
    // at (275, 27).
    m_btn->setFrame(Rect(width - 80, (height - 30) / 2, 70, 30));
}
