/*
 * Builds the fixed 280 by 170 result card: a grey title, a bold status label its owner fills in,
 * and two rounded buttons wired to doCancel and doGo. Both actions hand the stored error and
 * status to their block. Cancel first detaches the card from its superview, while go leaves it in
 * place. layoutSubviews places every subview from the current width.
 */
#include "platform_sdk/core/DVPayNoticeView.h"

#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;

DVPayNoticeView::DVPayNoticeView()
    : View(Rect(0, 0, kWidth, kHeight)),
      m_titleL(std::make_shared<Label>()),
      m_statusL(std::make_shared<Label>()),
      m_cancelBtn(std::make_shared<Button>()),
      m_goBtn(std::make_shared<Button>()) {
    setBackgroundColor(Color::white());
    setCornerRadius(5);
    // Clipping lets the rounded corners cut the subviews too.
    setClipsToBounds(true);
    m_titleL->setText("支付结果");
    m_titleL->setFont(Font::system(14));
    m_titleL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    m_titleL->setTextAlignment(TextAlignment::Center);
    m_statusL->setFont(Font::boldSystem(20));
    m_statusL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_statusL->setTextAlignment(TextAlignment::Center);
    m_cancelBtn->setTitle("返回游戏");
    m_cancelBtn->setTitleColor(UIColorDVHex::colorWithHexString("#6137E7"));
    m_cancelBtn->setBorder(1, UIColorDVHex::colorWithHexString("#6137E7"));
    m_goBtn->setTitle("申请返利");
    m_goBtn->setTitleColor(Color::white());
    UIButtonFillColor::setBackgroundColor(*m_goBtn, UIColorDVHex::colorWithHexString("#6137E7"), Normal);
    for (const auto& button : {m_cancelBtn, m_goBtn}) {
        button->setCornerRadius(18);
        button->setClipsToBounds(true);
        button->setFont(Font::system(15));
    }
    m_cancelBtn->addTarget(this, &DVPayNoticeView::doCancel, TouchUpInside);
    m_goBtn->addTarget(this, &DVPayNoticeView::doGo, TouchUpInside);
    for (const auto& view : std::initializer_list<ViewPtr>{m_titleL, m_statusL, m_cancelBtn, m_goBtn}) {
        addSubview(view);
    }
}

void DVPayNoticeView::doCancel(Control&) {
    if (!m_goToGameBlock) {
        return;
    }
    // The block may drop the last owner of the notice.
    auto keep = shared_from_this();
    removeFromSuperview();
    // Calling a copy keeps the callable alive even if the block replaces m_goToGameBlock while it
    // runs.
    Block block = m_goToGameBlock;
    block(m_payError, m_payStatus);
}

void DVPayNoticeView::doGo(Control&) {
    if (m_goToApplyBlock) {
        // Holds the notice alive across the block, as doCancel does.
        auto keep = shared_from_this();
        Block block = m_goToApplyBlock;
        block(m_payError, m_payStatus);
    }
}

void DVPayNoticeView::layoutSubviews() {
    const double width = bounds().size.width;
    m_titleL->setFrame(Rect(0, 18, width, 20));
    m_statusL->setFrame(Rect(0, 50, width, 40));
    // Three 20-point gaps surround two equal buttons: at width 280 each is (280 - 60) / 2 = 110,
    // and the second starts at 150.
    const double buttonWidth = (width - 3 * 20) / 2;
    m_cancelBtn->setFrame(Rect(20, 112, buttonWidth, 36));
    m_goBtn->setFrame(Rect(40 + buttonWidth, 112, buttonWidth, 36));
}
